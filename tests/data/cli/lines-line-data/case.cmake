set(ARGS lines --use-line-data --zr2 5 --rr2 5 --blines out.txt)
set(STDERR "^lines: wrote out.txt; 3 lines traced, 0 stopped at the limit of 100000 steps\n$")
