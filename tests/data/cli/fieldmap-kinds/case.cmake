# A design of a radial ring and a coil: the map is of both parts (checked against `field` at
# (2, -8), (6, -4), (10, 0) and (12, 4)).
set(ARGS fieldmap --mag Kinds.toml --solver exact --zr2 10 --nzr 5 --rr2 12 --nrr 6)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt\nfieldmap: 4 of the 77 points lie on an edge where B is infinite \\(first at r = 4, z = -2\\)\n$")
