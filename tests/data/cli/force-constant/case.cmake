# The voice coil's force and back-EMF constants along its stroke (equal by reciprocity).
set(INPUTS examples/voice-coil-circuit.toml)
set(ARGS force --mag voice-coil-circuit.toml --moving 2 --dz -6:6:4 --constant)
