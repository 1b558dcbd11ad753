set(INPUTS examples/MagData1.txt)
set(ARGS lines --nlines 3 --size 640x480 --plot-ops plot.txt)
set(STDERR "^lines: wrote BLines.txt, plot.txt; 3 lines traced, 0 stopped at the limit of 100000 steps\n$")
