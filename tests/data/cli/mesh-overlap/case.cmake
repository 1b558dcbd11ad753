set(ARGS mesh --mag pot.toml --image mesh.svg)
set(EXIT 1)
set(STDERR "^morvantm-cli: iron \"pole\" overlaps magnet \"disc\"\n$")
