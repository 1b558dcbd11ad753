set(INPUTS examples/MagData1.txt)
set(ARGS line --mag MagData1.txt --from 0,0 --to 0x10,1)
set(EXIT 2)
set(STDERR "--to: expected R,Z \\(two finite numbers separated by a comma\\), found \"0x10,1\"")
