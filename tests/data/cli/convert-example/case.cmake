# A magnet data file to a design file: every value kept, the line-data section as [lines].
set(INPUTS examples/MagData1.txt)
set(ARGS convert --mag MagData1.txt --out MagData1.toml)
set(STDERR "^convert: wrote MagData1.toml \\(design file, lengths in cm\\)\n$")
