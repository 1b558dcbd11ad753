# A design file is computed exactly unless the slices are asked for (they would refuse its iron):
# the field at a point of the pot magnet's mu_r 1000 pole, where H is B / (mu0 mu_r).
set(INPUTS examples/PotMagnet.toml)
set(ARGS field --mag PotMagnet.toml --r 5 --z 7 --h)
