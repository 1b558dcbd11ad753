# The inductance matrix of two coils written to a file, symmetric, under their names.
set(ARGS inductance --mag TwoCoils.toml --out L.csv)
set(STDERR "^inductance: wrote L.csv \\(2 coils\\)\n$")
