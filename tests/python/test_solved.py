# A solved design: the module functions' numbers to the last digit, its iron solved once for any
# number of calls, H inside iron, and a solver it was not solved with refused.
import concurrent.futures
import math
import pickle

import numpy as np
import pytest

import morvantm
from conftest import EXAMPLE

MU0 = 4e-7 * math.pi
POT = EXAMPLE.parent / "PotMagnet.toml"


@pytest.fixture(scope="module")
def pot():
    return morvantm.Design.load(str(POT))


@pytest.fixture(scope="module")
def solved_pot(pot):
    return morvantm.solve(pot)


def test_the_module_functions_are_a_solved_designs_methods(pot, solved_pot, example):
    r, z = np.linspace(0, 30, 9).reshape(9, 1), np.linspace(-10, 15, 4)
    for design, solved in ((pot, solved_pot), (example, morvantm.solve(example, solver="slices"))):
        solver = solved.solver
        for name, args in (("field", (r, z)), ("flux", (r, z)), ("hfield", (r, z)), ("field_map", (r.ravel(), z))):
            np.testing.assert_array_equal(getattr(solved, name)(*args), getattr(morvantm, name)(design, *args,
                                                                                                solver=solver))
            # A Solved where a design goes, with its own solver or none.
            np.testing.assert_array_equal(getattr(morvantm, name)(solved, *args), getattr(solved, name)(*args))
            np.testing.assert_array_equal(getattr(morvantm, name)(solved, *args, solver=solver),
                                          getattr(solved, name)(*args))
        line = solved.line((0, -5), (20, 12), n=33, b_unit="mT")
        for key, values in morvantm.line(design, (0, -5), (20, 12), n=33, solver=solver, b_unit="mT").items():
            np.testing.assert_array_equal(line[key], values, err_msg=key)
        assert solved.demag(n=16) == morvantm.demag(design, n=16, solver=solver)
    np.testing.assert_array_equal(morvantm.solve(example).gradient(r, z), morvantm.gradient(example, r, z))
    np.testing.assert_array_equal(morvantm.solve(example).force(1, [0, 0.5], stiffness=True),
                                  morvantm.force(example, 1, [0, 0.5], stiffness=True))
    # The pole plate pulled off the cup (iron solved again at each offset).
    plate = morvantm.Design(unit="cm")
    plate.add_magnet(r=(0, 1), z=(0.5, 1.5), br=1.2, name="magnet")
    plate.add_iron(r=(0, 5), z=(-2, 0), mu_r=1000, name="plate")
    np.testing.assert_array_equal(morvantm.solve(plate).force("magnet", [0, 1]), morvantm.force(plate, 0, [0, 1]))


def test_a_solved_design_is_solved_once(pot, solved_pot):
    before = morvantm._solve_count()
    for i in range(5):
        solved_pot.field(5.0, 10.0 + i)
        morvantm.field(solved_pot, 5.0, 10.0 + i)
        solved_pot.flux(5.0, 10.0)
        solved_pot.hfield(5.0, 7.0)
        solved_pot.field_map([1, 2], [3, 4])
        solved_pot.line((0, 9), (5, 9), n=5)
    assert morvantm._solve_count() == before
    morvantm.field(pot, 5.0, 10.0)
    morvantm.field(pot, 5.0, 11.0)
    assert morvantm._solve_count() == before + 2


def test_threads_share_a_solved_design(solved_pot):
    rng = np.random.default_rng(3)
    r, z = rng.uniform(0, 25, 4000), rng.uniform(-10, 20, 4000)
    whole = solved_pot.field(r, z, threads=1)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        pieces = list(pool.map(lambda k: solved_pot.field(r[k::4], z[k::4], threads=2), range(4)))
    for k in range(4):
        np.testing.assert_array_equal(pieces[k], whole[k::4])


def test_h_inside_iron_is_b_over_mu0_mu_r(solved_pot):
    # In the pole plate (mu_r 1000), in the steel cup's wall (saturating: mu_r from the solved field),
    # in air and inside the magnet.
    b = solved_pot.field([5.0, 13.5, 20.0, 5.0], [7.0, 4.0, 4.0, 3.0])
    h = solved_pot.hfield([5.0, 13.5, 20.0, 5.0], [7.0, 4.0, 4.0, 3.0])
    np.testing.assert_allclose(h[0], b[0] / (MU0 * 1000) / 1e3, rtol=1e-14)
    mu_cup = b[1] / (MU0 * h[1] * 1e3)
    assert mu_cup[0] == pytest.approx(mu_cup[1], rel=1e-12) and 50 < mu_cup[0] < 1e4, mu_cup
    np.testing.assert_allclose(h[2], b[2] / MU0 / 1e3, rtol=1e-14)
    assert h[3, 1] < b[3, 1] / MU0 / 1e3 - 800  # B/mu0 - M, M of N42 about 1000 kA/m


def test_a_solved_design_as_a_value(pot, solved_pot):
    assert solved_pot.design == pot and solved_pot.solver == "exact"
    assert repr(solved_pot) == "<morvantm.Solved: 3 parts, unit mm, solver exact>"
    back = pickle.loads(pickle.dumps(solved_pot))
    assert back.design == pot and back.solver == "exact"
    np.testing.assert_array_equal(back.field([0, 5, 13.5], [10, 7, 4]), solved_pot.field([0, 5, 13.5], [10, 7, 4]))
    # A copy: changing it leaves the solved design as it was.
    copy = solved_pot.design
    copy.add_coil(r=(20, 21), z=(0, 1), turns=10, current=1)
    assert len(solved_pot.design) == 3


def test_refusals(example):
    slices = morvantm.solve(example, solver="slices")
    with pytest.raises(ValueError) as error:
        morvantm.field(slices, 1, 1, solver="exact")
    assert str(error.value) == ('solver: "exact" given for a design solved with "slices" (solve(design, '
                                'solver="exact") solves it with that one)')
    for call in (lambda: morvantm.flux(slices, 1, 1, solver="exact"), lambda: morvantm.demag(slices, solver="exact"),
                 lambda: morvantm.force(slices, 1, 0, solver="exact"),
                 lambda: morvantm.line(slices, (0, 0), (1, 1), solver="exact")):
        with pytest.raises(ValueError, match='"exact" given for a design solved with "slices"'):
            call()
    with pytest.raises(ValueError, match="gradient"):
        slices.gradient(1, 1)
    with pytest.raises(ValueError, match='solver: expected "exact" or "slices", found "fast"'):
        morvantm.solve(example, solver="fast")
    with pytest.raises(TypeError, match="design: expected a morvantm.Design or a morvantm.Solved, found str"):
        morvantm.field("magnet.toml", 1, 1)
    with pytest.raises(TypeError):
        morvantm.Solved()
    with pytest.raises(ValueError, match="n: a grid of 1 to 4096 cells a side, found 0"):
        slices.demag(n=0)


def test_demag_rows(example):
    rows = morvantm.demag(example, n=8)
    assert [row["index"] for row in rows] == [0, 1]
    assert set(rows[0]) == {"index", "name", "r", "z", "h_along_m", "hcj", "margin", "negative_fraction"}
    # Typed by their remanence alone: no grade, so no margin.
    assert all(row["hcj"] is None and row["margin"] is None for row in rows)
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(0, 10), z=(0, 1), material="N42", name="wafer")  # a thin disc: strongly demagnetised
    row, = morvantm.demag(d, n=16)
    assert row["name"] == "wafer" and row["margin"] == pytest.approx(row["hcj"] + row["h_along_m"])
    assert row["h_along_m"] < -500 and 0 <= row["negative_fraction"] <= 1


def test_refine_is_the_design_files_and_solve_takes_it(pot, tmp_path):
    # refine= on solve is [solve] refine of the design: the same numbers, and another level moves
    # them by less than the coarser level's error (1e-2 T next to the corners, far less here).
    assert pot.refine == 1 and pot.iron_tol is None
    coarser = morvantm.Design.load(str(POT))
    coarser.refine = 0.5
    path = tmp_path / "coarser.toml"
    coarser.save(str(path))
    assert "refine = 0.5" in path.read_text()
    r, z = np.array([[2.0], [5.0], [13.5]]), np.array([4.0, 7.0, 9.0])
    by_keyword = morvantm.solve(pot, refine=0.5).field(r, z)
    np.testing.assert_array_equal(by_keyword, morvantm.field(morvantm.Design.load(str(path)), r, z))
    assert np.max(np.abs(by_keyword - morvantm.solve(pot).field(r, z))) < 5e-3
    for bad in (0.1, 17, float("nan")):
        with pytest.raises(ValueError, match="refine: expected a factor from 0.25 to 16"):
            morvantm.solve(pot, refine=bad)
        with pytest.raises(ValueError, match="refine: expected a factor from 0.25 to 16"):
            coarser.refine = bad
    with pytest.raises(ValueError, match="iron_tol: expected a field in T above 0"):
        coarser.iron_tol = 0
