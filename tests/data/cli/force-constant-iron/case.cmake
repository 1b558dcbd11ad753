# With iron: kF by differences of re-solved forces in the current, ke by differences of re-solved
# flux linkages in z, and a note giving both steps.
set(INPUTS examples/voice-coil-motor-iron.toml)
set(ARGS force --mag voice-coil-motor-iron.toml --moving 4 --constant)
set(STDERR "^force: note: with iron kF is the central difference of the forces at the coil's current -/\\+ 0.01 A and ke that of its flux linkage at dz -/\\+ 0.1875 \\(the iron solved again at each\\)\n$")
