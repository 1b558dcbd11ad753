# The field along a segment in millitesla: the gauss values divided by 10, the header unchanged.
set(INPUTS examples/MagData1.txt)
set(ARGS line --mag MagData1.txt --from 7.5,0 --to 7.5,6 --n 3 --b-unit mT)
