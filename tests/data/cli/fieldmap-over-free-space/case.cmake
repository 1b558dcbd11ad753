# A map of 4e15 rows (a z range of 1e-6 in 2e9 steps) under a limit no disk reaches: refused
# with the free space of the folder the files go to, before any file is opened.
set(ARGS fieldmap --zr1 0.999999 --zr2 1 --nzr 2000000000 --nrr 100000 --max-output 1e30)
set(EXIT 1)
set(STDERR "^morvantm-cli: the field map of [0-9]+ x 100001 points would write about [0-9.]+ ZB, the folder \\. has [0-9.]+ [kMGTP]?B free\n$")
