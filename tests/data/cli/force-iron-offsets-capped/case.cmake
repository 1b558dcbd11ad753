# With iron each offset solves it again: more than 10000 offsets are refused before any solve,
# without it the command line's own cap of N (1000000) holds.
set(INPUTS examples/voice-coil-motor-iron.toml)
set(ARGS force --mag voice-coil-motor-iron.toml --moving 4 --dz 0:1:10000)
set(EXIT 1)
set(STDERR "^morvantm-cli: --dz: at most 10000 offsets with iron \\(each one solves the iron again\\), found 10001\n$")
