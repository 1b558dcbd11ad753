# The example magnet along its axis, with the exact solver (the default of line): Br is 0 on the
# axis and Bz is symmetric about the mid-plane.
set(INPUTS examples/MagData1.txt)
set(ARGS line --mag MagData1.txt --from 0,-10 --to 0,10 --n 5)
