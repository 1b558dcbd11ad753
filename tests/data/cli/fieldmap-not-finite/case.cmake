# A map with a value that is not a number is refused whole: the earlier Br file stays, no other is written.
set(ARGS fieldmap --mag huge.txt --solver exact --nzr 2 --nrr 2)
set(EXIT 1)
set(STDERR "^morvantm-cli: the field map's Br at \\(15, -30\\) is not a finite number \\(nan\\): the design or the point is beyond what the solvers compute\n$")
