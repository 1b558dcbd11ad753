set(ARGS lines --solver exact --use-line-data)
set(STDERR "^lines: wrote BLines.txt; 3 lines traced, 0 stopped at the limit of 100000 steps\n$")
