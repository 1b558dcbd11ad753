# The gradient's columns along a line across the gap above the cylinder.
set(INPUTS examples/MagData1.txt)
set(ARGS line --mag MagData1.txt --from 0,6 --to 10,6 --n 3 --gradient)
