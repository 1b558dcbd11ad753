set(ARGS fieldmap --zr1 inf)
set(EXIT 2)
set(STDERR "--zr1: expected a finite number, found \"inf\"")
