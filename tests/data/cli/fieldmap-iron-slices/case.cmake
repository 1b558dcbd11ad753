# The slices have no model of iron: refused, naming the part, before any mesh is made.
set(INPUTS examples/PotMagnet.toml)
set(ARGS fieldmap --mag PotMagnet.toml --solver slices)
set(EXIT 1)
set(STDERR "^morvantm-cli: iron \"cup\" has no sliced model: use the exact solver\n$")
