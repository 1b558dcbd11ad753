"""Pictures of the exchange formats, drawn with matplotlib from the files the command line wrote:
the STL's triangles in 3-D, the DXF's polylines (read back through ezdxf-free parsing of the
group codes) and the VTK map's |B| (through meshio).

    /usr/bin/python3 examples/render_interop.py POT.stl POT.dxf POT.vtu OUT_FOLDER
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import meshio  # noqa: E402
import numpy as np  # noqa: E402
from mpl_toolkits.mplot3d.art3d import Poly3DCollection  # noqa: E402

stl, dxf, vtu, out = sys.argv[1:5]
os.makedirs(out, exist_ok=True)

# The STL: each solid in its own colour, lit by the angle of its triangles to the light.
solids, name, tris, corners = {}, None, [], []
for line in open(stl):
    words = line.split()
    if words[:1] == ["solid"]:
        name = " ".join(words[1:])
        solids[name] = []
    elif words[:1] == ["vertex"]:
        corners.append([float(v) for v in words[1:4]])
    elif words[:1] == ["endloop"]:
        solids[name].append(corners)
        corners = []
fig = plt.figure(figsize=(6, 6))
ax = fig.add_subplot(projection="3d")
light = np.array([0.4, 0.8, 0.45])
for (name, faces), colour in zip(solids.items(), ["#d04040", "#707070", "#a0a0c0", "#40a040"]):
    faces = np.array(faces)
    # Revolved about y: draw y as the vertical axis.
    faces = faces[:, :, [0, 2, 1]]
    normal = np.cross(faces[:, 1] - faces[:, 0], faces[:, 2] - faces[:, 0])
    normal /= np.linalg.norm(normal, axis=1)[:, None] + 1e-300
    shade = 0.35 + 0.65 * np.abs(normal @ light)
    rgb = np.array(matplotlib.colors.to_rgb(colour))
    ax.add_collection3d(Poly3DCollection(faces, facecolors=np.clip(shade[:, None] * rgb, 0, 1), linewidths=0))
span = np.concatenate([np.array(f).reshape(-1, 3) for f in solids.values()])
lo, hi = span.min(axis=0), span.max(axis=0)
c, r = (lo + hi) / 2, (hi - lo).max() / 2
ax.set_xlim(c[0] - r, c[0] + r)
ax.set_ylim(c[2] - r, c[2] + r)
ax.set_zlim(c[1] - r, c[1] + r)
ax.view_init(elev=25, azim=-60)
ax.set_title("export-stl --angle 270: " + ", ".join(solids))
fig.savefig(os.path.join(out, "pot-stl.png"), dpi=100)

# The DXF: its LWPOLYLINEs by layer, from the group codes (10/20 the vertices, 8 the layer).
pairs = open(dxf).read().splitlines()
pairs = list(zip(pairs[0::2], pairs[1::2]))
polys, current = [], None
for code, value in pairs:
    code = code.strip()
    if code == "0":
        current = None
        if value.strip() == "LWPOLYLINE":
            current = {"layer": "", "x": [], "y": []}
            polys.append(current)
    elif current is not None and code == "8":
        current["layer"] = value.strip()
    elif current is not None and code == "10":
        current["x"].append(float(value))
    elif current is not None and code == "20":
        current["y"].append(float(value))
fig, ax = plt.subplots(figsize=(5, 5))
for p in polys:
    x, y = p["x"] + p["x"][:1], p["y"] + p["y"][:1]
    ax.fill(x, y, alpha=0.35)
    ax.plot(x, y, lw=1.5)
    ax.text(np.mean(p["x"]), np.mean(p["y"]), p["layer"], ha="center", va="center", fontsize=8)
ax.set_aspect("equal")
ax.set_xlabel("x = r (mm)")
ax.set_ylabel("y = z (mm)")
ax.set_title("export-dxf: one closed polyline per part")
fig.savefig(os.path.join(out, "pot-dxf.png"), dpi=100)

# The VTK map: |B| over the grid's points, and the part numbers' edges.
mesh = meshio.read(vtu)
x, y = mesh.points[:, 0], mesh.points[:, 1]
fig, ax = plt.subplots(figsize=(5, 5))
t = ax.tricontourf(x, y, mesh.point_data["|B|"].ravel(), levels=30, cmap="viridis")
ax.tricontour(x, y, mesh.point_data["part"].ravel(), levels=[0.5, 1.5, 2.5], colors="white", linewidths=0.8)
ax.tricontour(x, y, mesh.point_data["psi"].ravel(), levels=12, colors="black", linewidths=0.5)
fig.colorbar(t, label="|B| (G)")
ax.set_aspect("equal")
ax.set_title("view --vtk: |B|, psi and the parts")
fig.savefig(os.path.join(out, "pot-vtu.png"), dpi=100)
