# The line crosses the ring's face rim at (4, -2) and the coil's corner at (8, -3): the CSV is the
# same as anywhere else, and standard error says once for each kind which points are not the field's.
set(ARGS line --mag Kinds.toml --from 0,-1 --to 12,-4 --n 13 --gradient)
set(STDERR "^line: 1 of the 13 points lies on an edge where B is infinite \\(first at r = 4, z = -2\\)\nline: 1 of the 13 points lies on a winding's corner, where the gradient is infinite \\(first at r = 8, z = -3\\)\n$")
