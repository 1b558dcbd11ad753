set(ARGS fieldmap --size 700by400)
set(EXIT 2)
set(STDERR "--size: expected WIDTHxHEIGHT in whole pixels from 1 to 100000, found \"700by400\"")
