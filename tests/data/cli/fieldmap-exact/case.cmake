# The grid column r = 3 lies on the cylinder's sheet: the exact solver gives the mean of the two
# sides there.
set(ARGS fieldmap --zr2 2 --nzr 2 --rr2 4 --nrr 4 --solver exact)
set(INPUTS examples/MagData1.txt)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt\n$")
