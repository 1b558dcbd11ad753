# A coil without turns: its line and key, and no file written.
set(ARGS coil --mag NoTurns.toml --out coil.csv)
set(EXIT 1)
set(STDERR "^morvantm-cli: NoTurns.toml:8: turns: the number of turns must be above 0, found 0\n$")
