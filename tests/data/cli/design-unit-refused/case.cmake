# A design file says its unit: --unit with one is bad usage.
set(INPUTS examples/MagData1.toml)
set(ARGS field --mag MagData1.toml --r 1 --z 1 --unit mm)
set(EXIT 2)
set(STDERR "^morvantm-cli: --unit: MagData1.toml is a design file, which gives its own length unit\nRun with --help for usage.\n$")
