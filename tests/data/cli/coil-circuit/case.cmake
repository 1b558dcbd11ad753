# The coils as circuits with the incremental inductance (without iron the self-inductance); the
# bare coil's resistance and mass are empty, with a note; a name with a comma is quoted.
set(ARGS coil --mag TwoCoils.toml --incremental)
set(STDERR "^coil: coil 3 \\(\"sense, outer\"\\): [^\n]*\n$")
