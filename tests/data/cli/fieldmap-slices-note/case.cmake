# Named, the slices are compared with the exact solver on the grid: next to the ring's outer
# sheet (r = 10) they are far off (11 % at r = 11), and standard error says where and by how
# much. The files are the sliced model's, byte for byte those of a run without --solver.
set(INPUTS examples/MagData1.txt)
set(ARGS fieldmap --zr2 1 --nzr 1 --rr1 9 --rr2 12 --nrr 3 --solver slices)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt\nfieldmap: note: the sliced model differs from the exact solver by up to 10.9 % of \\|B\\|, at r = 11, z = 0 \\(Br [-0-9.e]+, Bz -1888.81 G against Br 0, Bz -2119.75 G\\); the files hold the sliced values: use the exact solver near the magnets\n$")
