# Equal-flux lines of the example magnet over the default range: five levels, one line each.
set(INPUTS examples/MagData1.txt)
set(ARGS lines --method flux --nlines 5 --page-ops page.txt --size 640x480)
set(STDERR "^lines: wrote BLines.txt, page.txt; 5 equal-flux lines at 5 levels, 0 stopped at the limit of 100000 points\n$")
