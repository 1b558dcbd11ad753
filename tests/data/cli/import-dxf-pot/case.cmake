# The example drawing with its mapping file: the pot magnet's design again.
set(INPUTS examples/PotMagnet.dxf examples/PotMagnet.map)
set(ARGS import-dxf PotMagnet.dxf --map PotMagnet.map --out pot.toml)
set(STDERR "^import-dxf: 3 parts from 3 layers; arcs cut into chords of sagitta at most 0.0186011 mm\nimport-dxf: wrote pot.toml\n$")
