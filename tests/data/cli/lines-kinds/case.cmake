# Traced lines of a radial ring and a coil, from the default start points, which span the parts
# of every kind (here from the ring's inner radius to the coil's outer one).
set(ARGS lines --mag Kinds.toml --solver exact --zr1 -8 --zr2 8 --rr2 14 --nlines 4)
set(STDERR "^lines: wrote BLines.txt; 4 lines traced, 0 stopped at the limit of 100000 steps\n$")
