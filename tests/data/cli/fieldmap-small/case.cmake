set(ARGS fieldmap --zr2 2 --nzr 2 --rr2 4 --nrr 4 --component 1 --trace --page-ops page.txt)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt, page.txt\n$")
