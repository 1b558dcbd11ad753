# The cylinder of the example magnet pushed along the axis inside the ring, which is magnetised
# the other way: it is pushed back towards the middle, where the force is 0.
set(INPUTS examples/MagData1.txt)
set(ARGS force --mag MagData1.txt --moving 1 --dz -2:2:4)
