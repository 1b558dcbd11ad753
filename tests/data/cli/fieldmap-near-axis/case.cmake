# Repeated addition puts a column at r = 3.9e-16, next to the axis. Its Bz equals the axis value
# to every digit (the slices' angle rule alone gave 1.39e10 there, which then set the arrows'
# scale and shrank every other arrow to nothing).
set(INPUTS examples/MagData1.txt)
set(ARGS fieldmap --rr1 -3 --rr2 3 --nrr 30 --zr1 0 --zr2 1 --nzr 1 --plot-ops plot.txt)
set(STDERR "^fieldmap: wrote Br.txt, Bz.txt, Bvect.txt, plot.txt\n$")
