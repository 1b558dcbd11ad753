# The example design file back to a magnet data file: the example's own text, byte for byte.
set(INPUTS examples/MagData1.toml)
set(ARGS convert --mag MagData1.toml --out MagData1.txt)
set(STDERR "^convert: wrote MagData1.txt \\(magnet data file, lengths in cm: read it with --unit cm\\)\n$")
