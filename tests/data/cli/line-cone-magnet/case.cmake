# The field and gradient along a line through the polygon magnet's slanted face and out of it:
# the conical sheet's quadratures near and on its edge.
set(INPUTS examples/cone-magnet.toml)
set(ARGS line --mag cone-magnet.toml --from 3,-2 --to 9,10 --n 7 --gradient)
