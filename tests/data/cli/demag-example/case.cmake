# The example's magnets typed by their NI: no grade, so no HcJ; the rows give the point of the
# most negative H along M.
set(INPUTS examples/MagData1.txt)
set(ARGS demag --mag MagData1.txt --n 8)
