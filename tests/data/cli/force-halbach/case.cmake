# The Halbach stack's top ring lifted off the others (README): rings magnetised at 45 degree
# steps, the force the integral over its sheets of a field summed of axial and radial parts.
set(INPUTS examples/halbach-stack.toml)
set(ARGS force --mag halbach-stack.toml --moving 8 --dz 0.5:2.5:3)
