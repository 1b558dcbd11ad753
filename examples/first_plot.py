import sys; import numpy as np; import matplotlib; matplotlib.use("Agg"); import matplotlib.pyplot as plt
import morvantm

design = morvantm.Design(unit="mm")                              # lengths in mm
design.add_magnet(r=(0, 10), z=(-5, 5), material="N42")          # a 20 mm x 10 mm N42 disc, along +z
r, z = np.meshgrid(np.linspace(-25, 25, 201), np.linspace(-20, 20, 161))
B = morvantm.field(design, r, z)                                 # shape (161, 201, 2): Br, Bz in T
plt.streamplot(r, z, B[..., 0], B[..., 1], color=np.log10(np.hypot(B[..., 0], B[..., 1])), density=1.4)
plt.gca().add_patch(plt.Rectangle((-10, -5), 20, 10, fill=False, lw=2)); plt.axis("scaled")
plt.colorbar(label="log10 |B| (T)"); plt.xlabel("r (mm)"); plt.ylabel("z (mm)")
plt.savefig(sys.argv[1] if len(sys.argv) > 1 else "first-plot.png", dpi=90)
