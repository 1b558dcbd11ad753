set(INPUTS examples/MagData1.txt)
set(ARGS line --mag MagData1.txt --from 0,0 --to 0,1 --n 1 --out line.csv)
set(EXIT 1)
set(STDERR "--n: a line needs at least 2 points, found 1")
