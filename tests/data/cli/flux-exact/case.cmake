# The flux function just above the end face of the ring. The value agrees to 16 digits with an
# independent high-precision integration of the loops' vector potentials over the sheets
# (tests/data/flux/make_sheet_flux.py).
set(INPUTS examples/MagData1.txt)
set(ARGS flux --mag MagData1.txt --r 7.5 --z 5.05 --solver exact)
