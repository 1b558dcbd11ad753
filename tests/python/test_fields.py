# H against closed forms of a uniformly magnetised cylinder on its axis, where B is
# Br/2 ((z + h)/sqrt((z + h)^2 + R^2) - (z - h)/sqrt((z - h)^2 + R^2)) for half-height h and radius R.
import math

import numpy as np
import pytest

import morvantm

MU0 = 4e-7 * math.pi


@pytest.mark.parametrize("radius, half_height", [(1, 100), (1, 1), (100, 0.5)])  # a rod, a cube-like cylinder, a disc
def test_h_on_the_axis(radius, half_height):
    br = 1.25
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(0, radius), z=(-half_height, half_height), br=br)
    z = np.array([0, 0.5 * half_height, 2 * half_height, 5 * half_height])
    bz = br / 2 * ((z + half_height) / np.hypot(z + half_height, radius) -
                   (z - half_height) / np.hypot(z - half_height, radius))
    inside = np.abs(z) <= half_height
    m = br / MU0 / 1e3
    h = morvantm.hfield(d, 0, z)
    np.testing.assert_allclose(h[:, 1], bz / MU0 / 1e3 - m * inside, rtol=0, atol=1e-12 * m)
    np.testing.assert_array_equal(h[:, 0], 0)


def test_recoil_sphere_inside(tmp_path):
    # A sphere of remanence Br and recoil permeability mu alone: B inside is 2 Br / (mu + 2) when the
    # design asks for its recoil, (2/3) Br (rigid) otherwise.
    path = tmp_path / "ball.toml"
    path.write_text('unit = "cm"\n[[sphere]]\nz = 0\nradius = 1\nbr = 1.2\nmu_r = 1.5\nmagnetisation = "+z"\n')
    d = morvantm.Design.load(str(path))
    assert not d.recoil
    np.testing.assert_allclose(morvantm.field(d, 0, 0)[1], 0.8, rtol=1e-14)
    d.recoil = True
    assert "[solve]\nrecoil = true" in str(d)
    np.testing.assert_allclose(morvantm.field(d, 0, 0)[1], 2 * 1.2 / 3.5, rtol=1e-4)
