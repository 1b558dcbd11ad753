# Design studies from Python: the parameters, a sweep equal to the single calls to the last digit,
# and the optimiser's constrained optimum in closed form.
import math

import numpy as np
import pytest

import morvantm

TWO = """unit = "mm"
[parameters]
gap = 2
height = 5
[[magnet]]
r = [0, 10]
z = [0, "height"]
material = "N42"
magnetisation = "+z"
[[magnet]]
r = [0, 10]
z = ["height + gap", "2 * height + gap"]
material = "N42"
magnetisation = "-z"
"""


@pytest.fixture
def two(tmp_path):
    path = tmp_path / "two.toml"
    path.write_text(TWO)
    return morvantm.Design.load(str(path))


def test_parameters_and_with_params(two):
    assert two.parameters == {"gap": 2.0, "height": 5.0}
    moved = two.with_params(gap=3)
    assert moved.parameters == {"gap": 3.0, "height": 5.0}
    assert moved.parts[1]["z"][0] == 8
    assert "z = [\"height + gap\", \"2 * height + gap\"]" in str(moved)
    with pytest.raises(ValueError, match='no parameter "depth"'):
        two.with_params(depth=1)


def test_sweep_rows_are_the_single_calls(two):
    s = morvantm.sweep(two, {"gap": [1, 2.5], "height": [2, 4]}, ["force", "Bz@0,-1"], moving=1)
    assert list(s) == ["gap", "height", "force", "Bz@0,-1"]
    for gap, height, force, bz in zip(s["gap"], s["height"], s["force"], s["Bz@0,-1"]):
        d = two.with_params(gap=gap, height=height)
        assert force == morvantm.force(d, 1)
        assert bz == morvantm.field(d, 0.0, -1.0)[1]


def test_optimise_meets_the_mass_bound(two):
    # The force grows with the height; the mass 2 pi 100 h 7.5e-3 g <= 20 g binds.
    r = morvantm.optimise(two, {"height": (1, 10)}, maximise="force", subject_to=["mass <= 20"], moving=1)
    assert r["found"]
    assert r["best"]["height"] == pytest.approx(20 / (1.5 * math.pi), rel=1e-6)
    assert r["design"].parameters["height"] == r["best"]["height"]
    assert r["stop"].startswith("tolerance")


def test_tolerance_is_the_commands(two, tmp_path, cli):
    # The same draws and statistics as `morvantm-cli tolerance` for the same seed, to the digit.
    import csv
    import subprocess

    path = tmp_path / "two.toml"
    path.write_text(TWO)
    t = morvantm.tolerance(two, {"gap": "normal:0.05", "br": ("uniform", 0.02)}, ["force", "mass"], samples=50,
                           seed=7, moving=1)
    out = subprocess.run([cli, "tolerance", "--mag", str(path), "--spread", "gap=normal:0.05", "--spread",
                          "br=uniform:0.02", "--output", "force", "--output", "mass", "--samples", "50", "--seed",
                          "7", "--moving", "2", "--rows", str(tmp_path / "rows.csv")],
                         check=True, capture_output=True, text=True).stdout
    for row in csv.DictReader(out.splitlines()):
        s = t["statistics"][row["output"]]
        assert s["unit"] == row["unit"] and s["n"] == int(row["n"])
        for key in ("nominal", "mean", "std", "p1", "p99", "min", "max"):
            assert s[key] == float(row[key]), key
    rows = list(csv.reader((tmp_path / "rows.csv").read_text().splitlines()))[1:]
    assert [float(r[0]) for r in rows] == list(t["rows"]["gap"])
    assert [float(r[2]) for r in rows] == list(t["rows"]["force"])
    with pytest.raises(ValueError, match='no parameter "depth"'):
        morvantm.tolerance(two, {"depth": "normal:1"}, ["force"], moving=1)
    with pytest.raises(ValueError, match="spread: gap"):
        morvantm.tolerance(two, {"gap": 0.1}, ["force"], moving=1)


def test_sweep_on_dask_is_the_local_one(tmp_path, cli):
    # The command's --dask rows come from workers running this module: the same CSV, byte for byte,
    # as the rows computed in the command, a refused design included.
    import os
    import subprocess

    distributed = pytest.importorskip("dask.distributed")
    path = tmp_path / "two.toml"
    path.write_text(TWO)
    args = [cli, "sweep", "--mag", str(path), "--vary", "gap=-1,1,2.5", "--vary", "height=2,5", "--output", "force",
            "--output", "Bz@0,-1", "--output", "mass", "--moving", "2"]
    local = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    assert "nan" in local  # gap -1: the magnets overlap
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as c:
        on = subprocess.run(args + ["--dask", c.scheduler_address], check=True, capture_output=True, text=True,
                            env=os.environ).stdout
    assert on == local


def test_the_solver_of_a_study(two, tmp_path, cli):
    # --solver / solver= reach the outputs: the slices' field, the command's and the module's alike.
    import subprocess

    exact = morvantm.outputs(two, ["Bz@0,-1"])[0]
    slices = morvantm.outputs(two, ["Bz@0,-1"], solver="slices")[0]
    assert slices == pytest.approx(morvantm.field(two, 0.0, -1.0, solver="slices")[1], rel=1e-12)
    assert abs(slices - exact) > 1e-9 * abs(exact)
    path = tmp_path / "two.toml"
    path.write_text(TWO)
    out = subprocess.run([cli, "sweep", "--mag", str(path), "--vary", "gap=2", "--output", "Bz@0,-1", "--solver",
                          "slices"], check=True, capture_output=True, text=True).stdout
    assert float(out.splitlines()[1].split(",")[1]) == slices
    with pytest.raises(ValueError, match="solver"):
        morvantm.outputs(two, ["Bz@0,-1"], solver="fem")
