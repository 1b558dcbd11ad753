# Two cylinders of one radius touching: their edge circles meet, and kz (-inf: the attraction's
# slope grows as the logarithm of the gap) is written with a note rather than refused.
set(ARGS force --mag Pair.txt --moving 2 --dz 0:1:2 --stiffness)
set(STDERR "^force: note: at dz 0 a moving part's current edge meets a fixed part's \\(magnets of one radius face to face\\): the stiffness grows as the logarithm of the gap and is infinite at contact\n$")
