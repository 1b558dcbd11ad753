# On the rim of a radially magnetised ring's face the field is infinite: the line printed is not
# the field's, and standard error says so.
set(ARGS field --mag ring.toml --r 5.0001 --z 1)
set(STDERR "^field: note: \\(5.0000999999999998, 1\\) is on the rim of a current sheet \\(a radially magnetised face, a flat coil, a polygon magnet's vertex\\), where the field is infinite; the values written are not the field's, which grows without bound beside it\n$")
