# The coil report of a design is the report of its coil table: the example's, byte for byte.
set(INPUTS examples/MagData1.toml)
set(ARGS report --mag MagData1.toml)
