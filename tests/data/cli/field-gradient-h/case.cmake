# The gradient and H inside the example's ring (NI 9550 A/cm, along +z), by the exact solver: Hz is
# B/mu0 less 955 kA/m.
set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 7.5 --z 1 --solver exact --gradient --h)
