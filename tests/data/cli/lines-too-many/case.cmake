# More lines than a run traces: refused before anything is computed; the earlier file stays.
set(ARGS lines --nlines 100001)
set(EXIT 1)
set(STDERR "^morvantm-cli: No. of Lines must be at most 100000, found 100001\n$")
