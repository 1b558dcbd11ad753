set(ARGS fieldmap --nzr 0 --trace)
set(EXIT 1)
set(STDERR "^morvantm-cli: N_Zr must be at least 1, found 0\n$")
