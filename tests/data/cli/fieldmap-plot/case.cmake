set(INPUTS examples/MagData1.txt)
set(ARGS fieldmap --zr2 10 --nzr 2 --rr2 10 --nrr 2 --plot-ops plot.txt)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt, plot.txt\nfieldmap: 4 of the 15 points lie on a sheet's edge circle, where that sheet's Br is infinite \\(first at r = 5, z = -5\\)\n$")
