set(ARGS force --mag Pair.txt --moving 2,1-2)
set(EXIT 1)
set(STDERR "--moving: every coil is moving: at least one must stay fixed")
