# Just above the end face of the ring, where the slices are least accurate. The value agrees to
# 15 digits with an independent high-precision integration of the loop fields over the sheets.
set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 7.5 --z 5.05 --solver exact)
