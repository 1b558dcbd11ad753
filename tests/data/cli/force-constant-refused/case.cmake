# --constant is of one moving coil: the ring alone is refused before any work.
set(INPUTS examples/voice-coil-circuit.toml)
set(ARGS force --mag voice-coil-circuit.toml --moving 1 --constant)
set(EXIT 1)
set(STDERR "^morvantm-cli: --constant: the constants are those of one moving coil; the moving parts hold 0 coils\n$")
