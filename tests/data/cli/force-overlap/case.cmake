# Nothing is computed or written when any offset pushes one magnet into the other.
set(ARGS force --mag Pair.txt --moving 2 --dz 1:-1:4 --out force.csv)
set(EXIT 1)
set(STDERR "--dz: at offset -0.5, moving coil 2 overlaps fixed coil 1")
