# Just above the end face of the ring, where the slices are least accurate. An independent
# 60-digit integration of the loop fields over the sheets gives 545.67537707897129,
# 5100.9068870541977, 5130.0109831799798: Br agrees to 1e-12 (4e-16 of |B|), Bz and |B| to the
# last digit or one unit in it.
set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 7.5 --z 5.05 --solver exact)
