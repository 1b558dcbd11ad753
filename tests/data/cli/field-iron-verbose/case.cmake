# -v: the iron's mesh and one line a Newton iteration on standard error, the last below the
# tolerance of 1e-9 of the driving term; standard output as without it.
set(ARGS field --mag pot.toml --r 2 --z 4 --solver exact -v)
set(STDERR "^iron: mesh [0-9]+ triangles, [0-9]+ unknowns\niron: Newton 1: residual [0-9.]+e[-+][0-9]+ \\(relative [0-9.]+e[-+][0-9]+\\), step [0-9.]+\n(iron: Newton [0-9]+: [^\n]*\n)*iron: Newton [0-9]+: residual [0-9.]+e[-+][0-9]+ \\(relative [0-9.]+e-(09|1[0-9])\\), step 1\n$")
