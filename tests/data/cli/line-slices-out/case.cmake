# Across the top face of the ring with the slices, written to a file; the summary goes to
# standard error and nothing to standard output.
set(INPUTS examples/MagData1.txt)
set(ARGS line --mag MagData1.txt --from 2,5.05 --to 12,5.05 --n 3 --solver slices --out line.csv)
set(STDERR "line: wrote line.csv \\(3 points\\)")
