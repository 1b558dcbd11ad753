# Two cylinders of one radius, the upper one lifted from touching (where Br of the lower one is
# singular on the common edge circle) to a gap of 1, lengths in mm, written to a file. At contact
# the force agrees to 16 digits with the mutual-inductance reference of the analysis tests
# (-113.25189582969985559 N in cm, a hundredth of it in mm).
set(ARGS force --mag Pair.txt --moving 2 --dz 0:1:4 --unit mm --out force.csv)
set(STDERR "force: wrote force.csv \\(5 offsets\\)")
