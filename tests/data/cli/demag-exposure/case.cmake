# The thin disc exposed at 100 C loses its rim; its flux at 20 C falls by about 8 %.
set(ARGS demag --mag thin.toml --exposure 100 --n 16)
