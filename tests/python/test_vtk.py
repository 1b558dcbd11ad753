# to_vtk: a field map written through meshio reads back as the same points and values.
import meshio
import numpy as np
import pytest

import morvantm
from conftest import SOURCE


def test_a_field_map_reads_back(tmp_path):
    design = morvantm.Design.load(str(SOURCE / "examples" / "MagData1.toml"))
    r = np.linspace(0, 3, 7)
    z = np.linspace(-2, 4, 5)
    B = morvantm.field_map(design, r, z)
    psi = morvantm.flux(design, *np.meshgrid(r, z))
    morvantm.to_vtk(tmp_path / "map.vtu", r, z, B=B, psi=psi)
    mesh = meshio.read(tmp_path / "map.vtu")
    R, Z = np.meshgrid(r, z)
    np.testing.assert_array_equal(mesh.points, np.column_stack([R.ravel(), Z.ravel(), np.zeros(R.size)]))
    np.testing.assert_array_equal(mesh.point_data["B"][:, :2], B.reshape(-1, 2))
    np.testing.assert_array_equal(mesh.point_data["B"][:, 2], 0)
    np.testing.assert_array_equal(mesh.point_data["psi"].ravel(), psi.ravel())
    assert mesh.cells[0].type == "quad" and len(mesh.cells[0].data) == 6 * 4
    # VTK's own reader (ParaView's) reads the same file.
    vtk = pytest.importorskip("vtk")
    from vtk.util.numpy_support import vtk_to_numpy

    reader = vtk.vtkXMLUnstructuredGridReader()
    reader.SetFileName(str(tmp_path / "map.vtu"))
    reader.Update()
    grid = reader.GetOutput()
    assert grid.GetNumberOfPoints() == r.size * z.size and grid.GetNumberOfCells() == 6 * 4
    np.testing.assert_array_equal(vtk_to_numpy(grid.GetPointData().GetArray("B"))[:, :2], B.reshape(-1, 2))


def test_arrays_off_the_grid_are_refused(tmp_path):
    with pytest.raises(ValueError, match="the grid is \\(2, 3\\)"):
        morvantm.to_vtk(tmp_path / "bad.vtu", [0, 1, 2], [0, 1], B=np.zeros((3, 2)))
