# A wire whose turns cannot fit the winding (above the hexagonal packing).
set(ARGS coil --mag Crowded.toml)
set(EXIT 1)
set(STDERR "^morvantm-cli: Crowded.toml:10: wire: the 200 turns of this wire do not fit the winding: [^\n]*\n$")
