# On the ring's outer edge circle (r = Rmax, z = Zmax) that sheet's Br is infinite: the line
# printed keeps the file convention (the other sheets' Br only) and standard error says so.
set(INPUTS examples/MagData1.txt)
set(ARGS field --mag MagData1.txt --r 10 --z 5 --solver exact)
set(STDERR "^field: note: \\(10, 5\\) is on a sheet's edge circle, where that sheet's Br is infinite; the Br written is the other sheets' only, and the field beside the circle differs from it without bound\n$")
