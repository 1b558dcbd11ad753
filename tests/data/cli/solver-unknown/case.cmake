set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 1 --z 1 --solver fast)
set(EXIT 2)
set(STDERR "--solver: fast not in")
