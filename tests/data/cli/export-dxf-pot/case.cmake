# The pot magnet's section as a DXF drawing and the mapping file that reads it back (the examples').
set(INPUTS examples/PotMagnet.toml)
set(ARGS export-dxf --mag PotMagnet.toml --out PotMagnet.dxf --map PotMagnet.map)
set(STDERR "^export-dxf: wrote PotMagnet.dxf \\(3 parts, lengths in mm\\) and PotMagnet.map\n$")
