set(INPUTS examples/MagData1.txt)
set(ARGS flux --mag MagData1.txt --r 1e308 --z 0)
set(EXIT 1)
set(STDERR "^morvantm-cli: --r: 1e\\+308 is out of range: coordinates are at most 1e6 m \\(1e\\+08 cm\\) from the origin\n$")
