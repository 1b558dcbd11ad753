set(INPUTS examples/MagData1.txt)
set(ARGS fieldmap --plot-image plot.bmp)
set(EXIT 2)
set(STDERR "--plot-image: the name must end in .png or .svg")
