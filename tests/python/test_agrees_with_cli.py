# The module and the command line compute with the same evaluator and analyses: the same doubles,
# to the last digit, for the example magnet.
import subprocess

import numpy as np
import pytest

import morvantm
from conftest import EXAMPLE

# Inside, on the sheets, next to them, far away and on the axis.
POINTS = [(0, 0), (7.5, 0), (7.5, 6), (10.05, 0), (9.95, 0), (4, 5.05), (20, 0), (0, 50), (3, 5), (1e-3, 2.5)]


def run(cli, *args):
    return subprocess.run([cli, *args, "--mag", str(EXAMPLE)], check=True, capture_output=True, text=True).stdout


def csv(text):
    lines = text.splitlines()
    return lines[0].split(","), np.array([[float(v) for v in line.split(",")] for line in lines[1:]])


def test_field_and_flux_at_points(cli, example):
    r, z = np.array(POINTS, dtype=float).T
    field = morvantm.field(example, r, z, b_unit="T")
    psi = morvantm.flux(example, r, z, b_unit="G")
    for i, (pr, pz) in enumerate(POINTS):
        at = ["--r", repr(pr), "--z", repr(pz), "--solver", "exact"]
        br, bz, _ = (float(v) for v in run(cli, "field", *at, "--b-unit", "T").split())
        assert (br, bz) == (field[i, 0], field[i, 1]), (pr, pz)
        assert float(run(cli, "flux", *at)) == psi[i], (pr, pz)


def test_hfield_at_points(cli, example):
    # Inside the cylinder, outside everything, and on faces (where M counts half) of both magnets.
    points = [(1.0, 1.0), (12.0, 0.0), (3.0, 0.0), (5.0, 2.0), (7.5, 5.0)]
    r, z = np.array(points).T
    h = morvantm.hfield(example, r, z)
    for i, (pr, pz) in enumerate(points):
        out = run(cli, "field", "--r", repr(pr), "--z", repr(pz), "--solver", "exact", "--h").split()
        # The command's point path and the module's batch path round the field's last bit alike
        # or nearly: H, a difference of B / mu0 and M, keeps that to 1e-14 of M.
        np.testing.assert_allclose(h[i], [float(out[3]), float(out[4])], rtol=0, atol=1e-14 * 1e3, err_msg=str((pr, pz)))


@pytest.mark.parametrize("solver", ["exact", "slices"])
def test_line(cli, example, solver):
    header, table = csv(run(cli, "line", "--from", "0,-12", "--to", "11,7.5", "--n", "57", "--solver", solver,
                            "--b-unit", "mT"))
    line = morvantm.line(example, (0, -12), (11, 7.5), n=57, solver=solver, b_unit="mT")
    for k, name in enumerate(header):
        np.testing.assert_array_equal(line[name], table[:, k], err_msg=name)
    # The field of the batch path is the line's, point for point.
    np.testing.assert_array_equal(morvantm.field(example, line["r"], line["z"], solver=solver, b_unit="mT"),
                                  table[:, 3:5])


@pytest.mark.parametrize("unit", ["cm", "mm"])
def test_force(cli, unit):
    design = morvantm.Design.load(str(EXAMPLE), unit=unit)
    _, table = csv(run(cli, "force", "--moving", "2", "--dz", "-0.5:3:7", "--unit", unit))
    np.testing.assert_array_equal(morvantm.force(design, 1, table[:, 0]), table[:, 1])
    assert np.all(morvantm.force(design, [1], table[:, 0], threads=1) == table[:, 1])


def kinds_design():
    """A coil around a radially magnetised ring, with an axial magnet below: every kind of the force."""
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(12, 20), z=(-5, 5), material="N42", magnetisation="-r", name="ring")
    d.add_coil(r=(9, 11), z=(-8, 8), turns=200, current=1.5, name="coil")
    d.add_magnet(r=(0, 6), z=(-14, -9), br=1.3, name="disc")
    return d


@pytest.mark.parametrize("moving, stiffness", [([1], False), ([0, 2], False), ([0], True)])
def test_force_of_other_kinds(cli, tmp_path, moving, stiffness):
    design = kinds_design()
    path = tmp_path / "kinds.toml"
    design.save(str(path))
    args = ["force", "--mag", str(path), "--moving", ",".join(str(i + 1) for i in moving), "--dz", "-1:2:3"]
    out = subprocess.run([cli, *args] + (["--stiffness"] if stiffness else []), check=True, capture_output=True,
                         text=True).stdout
    header, table = csv(out)
    got = morvantm.force(design, moving, table[:, 0], stiffness=stiffness)
    if stiffness:
        assert header == ["dz", "Fz", "kz", "kr"]
        np.testing.assert_array_equal(got, table[:, 1:3])
        np.testing.assert_array_equal(-got[:, 1] / 2, table[:, 3])
    else:
        np.testing.assert_array_equal(got, table[:, 1])


def test_force_with_iron(cli, tmp_path):
    # The iron solved again at each offset, for a moving magnet and for the moving plate.
    design = morvantm.Design(unit="cm")
    design.add_magnet(r=(0, 1), z=(0.5, 1.5), br=1.2, name="magnet")
    design.add_iron(r=(0, 5), z=(-2, 0), mu_r=1000, name="plate")
    path = tmp_path / "plate.toml"
    design.save(str(path))
    for moving, dz in ((0, "0:1:2"), (1, "0:-1:2")):
        out = subprocess.run([cli, "force", "--mag", str(path), "--moving", str(moving + 1), "--dz", dz],
                             check=True, capture_output=True, text=True).stdout
        _, table = csv(out)
        # Nearly to rounding: the sparse factorisation's threaded BLAS may sum in another order
        # (seen: 2e-13). Gmsh starts afresh for each mesh, so the mesh does not depend on what
        # was meshed before (it did by 4e-9 when kept open).
        np.testing.assert_allclose(morvantm.force(design, moving, table[:, 0]), table[:, 1], rtol=1e-9)
    # The plate's pull is minus the magnet's (at the curve's first offset, where the mesh is made
    # for it as for the magnet's single offset; further on the curve moves that mesh).
    np.testing.assert_allclose(table[0, 1], -morvantm.force(design, 0, 0.0), rtol=1e-9)
    # The stiffness with iron: differences of forces solved again either side, on a Solved as well.
    out = subprocess.run([cli, "force", "--mag", str(path), "--moving", "1", "--dz", "0.5:1:2", "--stiffness"],
                         check=True, capture_output=True, text=True).stdout
    header, table = csv(out)
    assert header == ["dz", "Fz", "kz", "kz_error"]
    for got in (morvantm.force(design, "magnet", table[:, 0], stiffness=True),
                morvantm.solve(design).force("magnet", table[:, 0], stiffness=True)):
        np.testing.assert_allclose(got, table[:, 1:3], rtol=1e-9)
    # And its error estimate, the column after kz.
    got = morvantm.force(design, "magnet", table[:, 0], stiffness=True, kz_error=True)
    np.testing.assert_allclose(got, table[:, 1:4], rtol=1e-6, atol=1e-12)
    with pytest.raises(ValueError, match="kz_error=True needs stiffness=True"):
        morvantm.force(design, "magnet", 0.0, kz_error=True)


def test_demag(cli, tmp_path):
    design = morvantm.Design(unit="mm")
    design.add_magnet(r=(0, 10), z=(0, 2), material="N42", name="wafer")
    design.add_magnet(r=(12, 20), z=(-5, 5), br=1.3, magnetisation="-z")
    path = tmp_path / "demag.toml"
    design.save(str(path))
    out = subprocess.run([cli, "demag", "--mag", str(path), "--n", "24"], check=True, capture_output=True,
                         text=True).stdout.splitlines()
    assert out[0] == "part,r,z,h_along_m_kA_per_m,hcj_kA_per_m,margin_kA_per_m,negative_fraction"
    rows = morvantm.demag(design, n=24)
    for row, line in zip(rows, out[1:], strict=True):
        part, *values = line.split(",")
        assert part == (row["name"] or str(row["index"] + 1))
        expected = [row["r"], row["z"], row["h_along_m"], row["hcj"], row["margin"], row["negative_fraction"]]
        assert [None if v == "none" else float(v) for v in values] == expected


def test_hfield_in_iron(cli):
    # In the pole plate (mu_r 1000), in the steel cup's wall and in the air gap above the disc.
    pot = EXAMPLE.parent / "PotMagnet.toml"
    solved = morvantm.solve(morvantm.Design.load(str(pot)))
    for point in [(5.0, 7.0), (13.5, 4.0), (11.0, 7.5)]:
        out = subprocess.run([cli, "field", "--mag", str(pot), "--r", repr(point[0]), "--z", repr(point[1]), "--h"],
                             check=True, capture_output=True, text=True).stdout.split()
        np.testing.assert_allclose(solved.hfield(*point), [float(out[3]), float(out[4])], rtol=1e-9, err_msg=str(point))
