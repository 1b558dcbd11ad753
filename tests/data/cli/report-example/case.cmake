set(INPUTS examples/MagData1.txt)
set(ARGS report --mag MagData1.txt)
