# The grid holds the outer sheet's edge circles (r = 10, z = +-5), where both solvers leave out the
# sheet's own infinite Br and so differ by 222 %: they are not compared, and the note names the
# worst point of the field itself, 11 % at r = 11.
set(INPUTS examples/MagData1.txt)
set(ARGS fieldmap --zr2 5 --nzr 2 --rr1 9 --rr2 12 --nrr 3 --solver slices)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt\nfieldmap: note: the sliced model differs from the exact solver by up to 10.9 % of \\|B\\|, at r = 11, z = 0 \\(Br [-0-9.e]+, Bz -1888.81 G against Br 0, Bz -2119.75 G\\); the files hold the sliced values: use the exact solver near the magnets\nfieldmap: 2 of the 20 points lie on a sheet's edge circle, where that sheet's Br is infinite \\(first at r = 10, z = -5\\)\n$")
