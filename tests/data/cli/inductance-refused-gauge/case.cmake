# A gauge out of range (the inductance needs no wire, but the design is refused whole).
set(ARGS inductance --mag Gauge.toml)
set(EXIT 1)
set(STDERR "^morvantm-cli: Gauge.toml:10: awg: the gauge must be from 0 to 46, found 57\n$")
