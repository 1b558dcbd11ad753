set(ARGS lines --page-ops page.txt --size 640x480)
set(STDERR "^lines: wrote BLines.txt, page.txt; 8 lines traced, 0 stopped at the limit of 100000 steps\n$")
