# The stiffness with iron: central differences of forces with the iron solved again at each
# step, the error from the step twice as long, and no kr (it holds only without iron).
set(INPUTS examples/voice-coil-motor-iron.toml)
set(ARGS force --mag voice-coil-motor-iron.toml --moving 4 --stiffness)
set(STDERR "^force: note: kz is the central difference of the forces at dz -/\\+ 0.1875 \\(the iron solved again at each\\), kz_error the difference from the step twice as long; kr is not given for a design with iron: kr = -kz/2 holds only in free space\n$")
