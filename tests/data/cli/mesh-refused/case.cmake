set(ARGS mesh --mag pot.toml --image mesh.png)
set(EXIT 1)
set(STDERR "^morvantm-cli: pot.toml:13: outline: iron \"cup\": point 4 \\(-1.2, 0.8\\) lies at r < 0\n$")
