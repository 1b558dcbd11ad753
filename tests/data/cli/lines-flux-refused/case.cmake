# Refused before anything is written: the old field-line file stays.
set(INPUTS examples/MagData1.txt)
set(ARGS lines --method flux --nlines 0)
set(EXIT 1)
set(STDERR "^morvantm-cli: No. of Lines must be at least 1 for equal-flux lines \\(it is the number of levels\\), found 0\n$")
