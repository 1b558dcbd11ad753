# A grid of 0 cells is refused.
set(INPUTS examples/MagData1.txt)
set(ARGS demag --mag MagData1.txt --n 0)
set(EXIT 1)
set(STDERR "--n: a grid of 1 to 4096 cells a side, found 0")
