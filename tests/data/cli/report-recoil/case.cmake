# The coil report of a design whose magnets give their own recoil permeability: a line of its
# coil's block, one value or along and across the magnetisation; a grade's stays unsaid.
set(ARGS report --mag recoil.toml)
