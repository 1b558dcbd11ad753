# An unknown conductor, and the known ones.
set(ARGS coil --mag Silver.toml)
set(EXIT 1)
set(STDERR "^morvantm-cli: Silver.toml:11: conductor: unknown conductor \"silver\" \\(known: copper, aluminium\\)\n$")
