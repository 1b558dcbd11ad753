# The way back refuses what a magnet data file cannot hold, naming the part; no file is written.
set(ARGS convert --mag Coil.toml --out Coil.txt)
set(EXIT 1)
set(STDERR "^morvantm-cli: Coil.toml: part 2 \\(\"drive\"\\) is a current coil, which a magnet data file cannot hold \\(it holds axially magnetised magnets only\\)\n$")
