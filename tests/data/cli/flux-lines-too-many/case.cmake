set(ARGS lines --method flux --nlines 100001)
set(EXIT 1)
set(STDERR "^morvantm-cli: No. of Lines must be at most 100000 for equal-flux lines \\(it is the number of levels\\), found 100001\n$")
