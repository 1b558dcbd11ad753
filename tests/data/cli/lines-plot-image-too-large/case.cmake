set(INPUTS examples/MagData1.txt)
set(ARGS lines --size 20000x400 --plot-image plot.png --plot-ops plot.txt)
set(EXIT 1)
set(STDERR "^morvantm-cli: plot.png: a PNG picture of 20000x400 pixels is too large \\(at most 16384 on a side\\)\n$")
