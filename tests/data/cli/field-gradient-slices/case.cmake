# The slices have no gradient: refused before anything is computed.
set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 1 --z 2 --gradient)
set(EXIT 1)
set(STDERR "needs the exact solver")
