# The example magnet in millimetres: offsets in the file's unit, forces in newtons, the same as
# force-example's in centimetres (to the last digits the sums round differently).
set(ARGS force --mag Example-mm.toml --moving 1 --dz -20:20:4)
