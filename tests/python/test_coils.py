# The coils as circuits: the report and the inductance matrix agree with the command line.
import csv
import io
import math
import subprocess

import numpy as np
import pytest

import morvantm
from conftest import EXAMPLE

CIRCUIT = str(EXAMPLE.parent / "voice-coil-circuit.toml")


def test_report_and_matrix_agree_with_the_command_line(cli):
    d = morvantm.Design.load(CIRCUIT)
    report = morvantm.coil_report(d)
    assert list(report["part"]) == [1] and report["name"] == ["voice coil"]
    rows = list(csv.DictReader(io.StringIO(subprocess.run([cli, "coil", "--mag", CIRCUIT], check=True,
                                                          capture_output=True, text=True).stdout)))
    for key in ("resistance_ohm", "mass_g", "power_W", "current_density_A_per_mm2", "flux_linkage_Wb",
                "self_inductance_H"):
        # The magnet's share of the linkage is a sum of rounding noise here: its last bits may differ.
        assert math.isclose(report[key][0], float(rows[0][key]), rel_tol=1e-12), key
    m = morvantm.inductance(d)
    assert m.shape == (1, 1) and m[0, 0] == report["self_inductance_H"][0]


def test_a_winding_without_wire_gives_nan():
    d = morvantm.Design(unit="mm")
    d.add_coil(r=(5, 6), z=(0, 10), turns=100, current=1)
    d.add_coil(r=(7, 9), z=(0, 4), turns=30)
    report = morvantm.coil_report(d)
    assert all(math.isnan(x) for x in report["resistance_ohm"])
    m = morvantm.inductance(d)
    assert np.array_equal(m, m.T) and m[0, 0] > m[0, 1] > 0


def test_constants_agree_with_force_constant_and_refuse_a_magnet(cli):
    d = morvantm.Design.load(CIRCUIT)
    k = morvantm.coil_constants(d, "voice coil", [[-6.0, 0.0], [3.0, 6.0]])
    assert k.shape == (2, 2, 2)
    rows = list(csv.DictReader(io.StringIO(subprocess.run(
        [cli, "force", "--mag", CIRCUIT, "--moving", "2", "--dz", "-6:6:4", "--constant"], check=True,
        capture_output=True, text=True).stdout)))
    by_dz = {float(r["dz"]): (float(r["kF_N_per_A"]), float(r["ke_V_s_per_m"])) for r in rows}
    for dz, kk in zip([-6.0, 0.0, 3.0, 6.0], k.reshape(-1, 2)):
        assert tuple(kk) == by_dz[dz]
    try:
        morvantm.coil_constants(d, 0)
    except ValueError as e:
        assert "coil_constants: the constants are those of one moving coil" in str(e)
    else:
        raise AssertionError("a moving magnet was not refused")


def test_incremental_inductance_is_the_self_inductance_without_iron():
    report = morvantm.coil_report(morvantm.Design.load(CIRCUIT), incremental=True)
    assert report["incremental_inductance_H"][0] == report["self_inductance_H"][0]
    assert "incremental_inductance_H" not in morvantm.coil_report(morvantm.Design.load(CIRCUIT))


def test_force_with_constant_appends_kf_and_ke():
    d = morvantm.Design.load(CIRCUIT)
    dz = np.array([-6.0, 0.0, 6.0])
    out = morvantm.force(d, 1, dz, constant=True)
    assert out.shape == (3, 3)
    assert np.array_equal(out[:, 0], morvantm.force(d, 1, dz))
    assert np.array_equal(out[:, 1:], morvantm.coil_constants(d, 1, dz))
    both = morvantm.solve(d).force(1, dz, stiffness=True, constant=True)
    assert both.shape == (3, 4) and np.array_equal(both[:, 2:], out[:, 1:])


def test_a_winding_from_python_and_kept_by_replace(tmp_path, cli):
    # The winding's keys as the design file's; replacing the current keeps the winding (it was
    # dropped, and the resistance became NaN).
    d = morvantm.Design(unit="mm")
    d.add_coil(r=(5, 8), z=(0, 10), turns=100, current=1, awg=30, conductor="aluminium", name="c")
    assert d.parts[0]["awg"] == 30 and d.parts[0]["conductor"] == "aluminium" and d.parts[0]["wire"] is None
    path = tmp_path / "c.toml"
    d.save(path)
    assert morvantm.Design.load(path) == d
    before = morvantm.coil_report(d)["resistance_ohm"][0]
    d.replace("c", current=2.0)
    assert morvantm.coil_report(d)["resistance_ohm"][0] == before
    out = subprocess.run([cli, "coil", "--mag", str(path)], check=True, capture_output=True, text=True).stdout
    assert float(next(csv.DictReader(io.StringIO(out)))["resistance_ohm"]) == before
    for kwargs, message in (({"awg": 30, "wire": 0.3}, "give wire or awg"),
                            ({"conductor": "gold"}, 'unknown conductor "gold"'),
                            ({"wire": 0.3, "fill": 0.5}, "give fill or a wire")):
        with pytest.raises(ValueError, match=message):
            d.add_coil(r=(10, 12), z=(0, 10), **kwargs)
