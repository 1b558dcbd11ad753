# The force of the example's cylinder pushed inside its ring, with the axial and radial
# stiffness from the ring's field gradient: kz = -dFz/dz, kr = -kz/2.
set(INPUTS examples/MagData1.txt)
set(ARGS force --mag MagData1.txt --moving 1 --dz -2:2:4 --stiffness)
