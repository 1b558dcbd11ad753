# --recoil solves the sphere's recoil permeability without iron; the verbose report says so.
set(ARGS field --mag ball.toml --r 0 --z 0.5 --recoil -v)
set(STDERR "^recoil: 1 magnet in the solve \\(\"ball\" mu_r 1.5\\)\niron: mesh [0-9]+ triangles, [0-9]+ unknowns\niron: Newton 1: [^\n]*\n$")
