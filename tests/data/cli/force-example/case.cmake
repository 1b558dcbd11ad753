# The cylinder of the example magnet pushed along the axis inside the ring, which is magnetised
# the other way: it is pushed back towards the middle, where the force is 0. An independent
# 40-digit reference (the ring's flux function at the cylinder's radius, from the loops' vector
# potential) gives +-800.08533348990674640 and +-458.98331089225384647 N.
set(INPUTS examples/MagData1.txt)
set(ARGS force --mag MagData1.txt --moving 1 --dz -2:2:4)
