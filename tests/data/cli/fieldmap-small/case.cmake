set(ARGS fieldmap --zr2 2 --nzr 2 --rr2 4 --nrr 4 --component 1 --trace --page-ops page.txt)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt, page.txt\nfieldmap: 4 of the 25 points lie on a sheet's edge circle, where that sheet's Br is infinite \\(first at r = 1, z = -1\\)\n$")
