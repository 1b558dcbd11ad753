set(ARGS force --mag Pair.txt --moving 2 --dz 0:1e999:4)
set(EXIT 2)
set(STDERR "--dz: expected FROM:TO:N \\(two finite numbers and a whole number separated by colons\\), found \"0:1e999:4\"")
