"""The VTK files of view --vtk and mesh --vtk read back with meshio and with VTK's own reader: the map's values are the CSV
export's, its H, psi and part are those the command line prints at a point, and the mesh's cells
carry the field at their centroids with H = B / (mu0 mu_r) in iron.

Run by ctest: check_vtk.py CLI EXAMPLES WORK_DIR."""
import csv
import math
import os
import subprocess
import sys

import meshio
import numpy as np

cli, examples, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)
# The pot magnet with linear iron: each point the command line prints solves it again.
pot = os.path.join(work, "pot-linear.toml")
with open(os.path.join(examples, "PotMagnet.toml")) as f:
    text = f.read().replace('material = "steel-1010"', "mu_r = 500")
with open(pot, "w") as f:
    f.write(text)
failures = []


def run(*args):
    return subprocess.run([cli, *args], cwd=work, check=True, capture_output=True, text=True).stdout


def point_values(command, r, z, *extra):
    return [float(v) for v in run(command, "--mag", pot, "--r", repr(r), "--z", repr(z), *extra).split()]


def check(ok, what):
    if not ok:
        failures.append(what)


# The map: every point and value of the CSV, bit for bit (both are written in shortest form).
run("view", "--mag", pot, "--size", "160x120", "--b-unit", "mT", "--data", "map.csv", "--vtk", "map.vtu")
grid = meshio.read(os.path.join(work, "map.vtu"))
with open(os.path.join(work, "map.csv")) as f:
    rows = [[float(v) for v in row] for row in list(csv.reader(f))[1:]]
table = np.array(rows)
check(grid.points.shape[0] == len(rows), f"map: {grid.points.shape[0]} points, the CSV {len(rows)} rows")
check(np.array_equal(grid.points[:, 0], table[:, 0]) and np.array_equal(grid.points[:, 1], table[:, 1]),
      "map: the points are not the CSV's r and z")
B = grid.point_data["B"]
check(np.array_equal(B[:, 0], table[:, 2]) and np.array_equal(B[:, 1], table[:, 3]), "map: B is not the CSV's")
check(np.array_equal(grid.point_data["|B|"].ravel(), table[:, 4]), "map: |B| is not the CSV's")
check(grid.cells[0].type == "quad", "map: the cells are not quadrilaterals")

# H, psi and the part at a few grid points, against field --h and flux at the same point.
part = grid.point_data["part"].ravel()
psis = grid.point_data["psi"].ravel()
for k in (len(rows) // 3, len(rows) - 1):
    r, z = table[k, 0], table[k, 1]
    f = point_values("field", r, z, "--h", "--b-unit", "mT")
    H = grid.point_data["H"][k]
    check(max(abs(H[0] - f[3]), abs(H[1] - f[4])) <= 1e-12 * max(1.0, abs(f[5])),
          f"map: H at ({r}, {z}) is {H[:2]}, field --h says {f[3:5]}")
    psi = point_values("flux", r, z)[0] * 0.1  # gauss to mT
    check(abs(psis[k] - psi) <= 1e-12 * max(1.0, abs(psi)), f"map: psi at ({r}, {z}) is {psis[k]}, flux says {psi}")
inside = [(0 <= r <= 10 and 0 <= z <= 6) for r, z in table[:, :2]]
check(all((p == 1) == i for p, i in zip(part, inside) if not (r in (0, 10) or z in (0, 6))),
      "map: the part numbers do not follow the disc")
check(set(np.unique(part)) <= {0, 1, 2, 3}, "map: a part number out of range")

# The mesh: triangles with the field at their centroids; H B / (mu0 mu_r) in iron, B / mu0 in air.
run("mesh", "--mag", pot, "--b-unit", "T", "--vtk", "mesh.vtu")
mesh = meshio.read(os.path.join(work, "mesh.vtu"))
check(mesh.cells[0].type == "triangle", "mesh: the cells are not triangles")
tri = mesh.cells[0].data
data = {name: values[0].reshape(len(values[0]), -1) for name, values in mesh.cell_data.items()}
iron, mu = data["iron"].ravel(), data["mu_r"].ravel()
check(set(np.unique(iron)) == {0, 1, 2}, f"mesh: iron parts {np.unique(iron)}")
check(np.all(mu[iron == 0] == 1) and np.all(mu[iron > 0] > 1), "mesh: mu_r is not 1 in air and above 1 in iron")
mu0 = 4e-7 * math.pi
centroids = mesh.points[tri].mean(axis=1)
for k in (int(np.argmax(iron == 1)), int(np.argmax(iron == 0))):
    r, z = centroids[k, 0], centroids[k, 1]
    B, H = data["B"][k], data["H"][k]
    f = point_values("field", r, z, "--h", "--b-unit", "T")
    check(np.allclose(B[:2], f[:2], rtol=1e-9, atol=1e-12), f"mesh: B at ({r}, {z}) is {B[:2]}, field says {f[:2]}")
    magnet = 0 <= r <= 10 and 0 <= z <= 6
    if not magnet:
        want = B[:2] / (mu0 * mu[k]) / 1000
        check(np.allclose(H[:2], want, rtol=1e-9), f"mesh: H at ({r}, {z}) is {H[:2]}, B/(mu0 mu_r) {want}")

# VTK's own XML reader (the one ParaView uses) reads both files as meshio does: the same points,
# cells and arrays, so the files are VTK's format and not only what meshio accepts.
import vtk
from vtk.util.numpy_support import vtk_to_numpy

for name, read in (("map.vtu", grid), ("mesh.vtu", mesh)):
    reader = vtk.vtkXMLUnstructuredGridReader()
    reader.SetFileName(os.path.join(work, name))
    reader.Update()
    check(reader.GetErrorCode() == 0, f"{name}: VTK's reader reports error {reader.GetErrorCode()}")
    out = reader.GetOutput()
    check(out.GetNumberOfPoints() == len(read.points) and out.GetNumberOfCells() == len(read.cells[0].data),
          f"{name}: VTK reads {out.GetNumberOfPoints()} points and {out.GetNumberOfCells()} cells")
    check(np.array_equal(vtk_to_numpy(out.GetPoints().GetData()), read.points), f"{name}: VTK reads other points")
    for arrays, data in ((out.GetPointData(), read.point_data), (out.GetCellData(), read.cell_data)):
        for key, values in data.items():
            values = values[0] if isinstance(values, list) else values
            got = arrays.GetArray(key)
            check(got is not None and np.array_equal(vtk_to_numpy(got).reshape(values.shape), values),
                  f"{name}: VTK reads {key} otherwise")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"VTK files read back: {len(rows)} map points, {len(tri)} mesh triangles")
