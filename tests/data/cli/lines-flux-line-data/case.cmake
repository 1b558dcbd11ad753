# Equal-flux lines have no start points: taking them from the data file is bad usage.
set(INPUTS examples/MagData1.txt)
set(ARGS lines --method flux --use-line-data)
set(EXIT 2)
set(STDERR "^morvantm-cli: --use-line-data: start points are for traced lines; equal-flux lines \\(--method flux\\) have none\n")
