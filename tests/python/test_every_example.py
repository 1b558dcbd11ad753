# Every example design, through the module and through the command line: the force of a moving
# part over a few offsets, iron solved again at each, the same doubles to the last digit. (The
# window's Force tab is held to the command line's CSV by the view tests.)
import subprocess

import numpy as np
import pytest

import morvantm
from conftest import SOURCE

# The example, the moving part (numbered from 1, as --moving takes it) and the offsets (--dz).
CASES = [
    ("MagData1.txt", 1, "-2:2:4"),
    ("MagData1.toml", 1, "-2:2:4"),
    ("magnetic-spring.toml", 2, "-1:1:2"),
    ("PotMagnet.toml", 1, "0:0:1"),  # the disc sits between cup and pole: it moves nowhere
    ("SpherePair.toml", 2, "-1:1:2"),
    ("radial-bearing.toml", 1, "-1:1:2"),
    ("voice-coil-actuator.toml", 2, "-1:1:2"),
    ("voice-coil-circuit.toml", 2, "-1:1:2"),
    ("voice-coil-motor-iron.toml", 4, "-1:1:2"),
    ("cone-magnet.toml", 1, "0:4:2"),
    ("halbach-stack.toml", 8, "0.5:2.5:2"),
    ("steel-disc-on-pot.toml", 4, "0:2:2"),  # iron among fixed iron: the stress about it
]


def test_every_example_is_listed():
    shipped = {p.name for p in (SOURCE / "examples").iterdir() if p.suffix in (".toml", ".txt")}
    assert shipped == {name for name, _, _ in CASES}


@pytest.mark.parametrize("name,moving,dz", CASES, ids=[c[0] for c in CASES])
def test_force_is_the_commands(cli, name, moving, dz):
    path = SOURCE / "examples" / name
    out = subprocess.run([cli, "force", "--mag", str(path), "--moving", str(moving), "--dz", dz],
                         check=True, capture_output=True, text=True).stdout.splitlines()
    assert out[0] == "dz,Fz"
    table = np.array([[float(v) for v in line.split(",")] for line in out[1:]])
    design = morvantm.Design.load(str(path))
    fz = morvantm.force(design, moving - 1, table[:, 0])
    np.testing.assert_array_equal(fz, table[:, 1])
    # A solved design answers the same (with iron it would solve the same offsets again).
    if not any(part["kind"] == "iron" for part in design.parts):
        np.testing.assert_array_equal(morvantm.solve(design).force(moving - 1, table[:, 0]), table[:, 1])
