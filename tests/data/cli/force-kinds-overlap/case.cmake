# A coil brought down onto a radially magnetised ring: touching at -1 is allowed, at -2 their
# cross-sections overlap; the message names the offset and both parts, and nothing is written.
set(ARGS force --mag overlap.toml --moving 2 --dz -2:0:2 --out force.csv)
set(EXIT 1)
set(STDERR "--dz: at offset -2, moving part 2 \\(\"coil\"\\) overlaps fixed part 1 \\(\"ring\"\\)")
