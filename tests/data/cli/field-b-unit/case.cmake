set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 7.5 --z 6 --b-unit T)
