# A magnet data file of an NI no magnet has: its field overflows, and nothing is printed for it.
set(ARGS field --mag huge.txt --r 1 --z 20 --solver exact)
set(EXIT 1)
set(STDERR "^morvantm-cli: field: Br at \\(1, 20\\) is not a finite number \\(nan\\): the design or the point is beyond what the solvers compute\n$")
