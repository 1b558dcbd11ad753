# The slices have no model of a radial ring: refused, naming the part, before any file is opened
# (the earlier map stays, no page drawing is left).
set(ARGS fieldmap --mag Kinds.toml --solver slices --page-ops page.txt --plot-image plot.png)
set(EXIT 1)
set(STDERR "^morvantm-cli: radially magnetised magnet \"ring\" has no sliced model: use the exact solver\n$")
