# Equal-flux lines of a radial ring and a coil (a small range: the flux function of a winding is
# an integral at every point).
set(ARGS lines --mag Kinds.toml --method flux --solver exact --zr1 -5 --zr2 5 --rr2 10 --nlines 3)
set(STDERR "^lines: wrote BLines.txt; 3 equal-flux lines at 3 levels, 0 stopped at the limit of 100000 points\n$")
