# The example voice coil moved through the bore of its radially magnetised ring: a design with
# other kinds than axial magnets, whose force is the Lorentz force on the coil's winding.
set(INPUTS examples/voice-coil-actuator.toml)
set(ARGS force --mag voice-coil-actuator.toml --moving 2 --dz -6:6:12)
