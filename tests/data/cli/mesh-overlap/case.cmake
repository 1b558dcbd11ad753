set(ARGS mesh --mag pot.toml --image mesh.svg)
set(EXIT 1)
set(STDERR "^morvantm-cli: pot.toml:11: iron: part 2 \\(\"pole\"\\) overlaps part 1 \\(\"disc\"\\): their cross-sections share an area\n$")
