# Array arguments: numpy broadcasting, any array-like, the same values on any thread count, and
# bad arguments as ValueError with the program's message.
import tracemalloc
import warnings

import numpy as np
import pytest

import morvantm


def test_shapes_follow_broadcasting(example):
    r = np.linspace(0, 12, 5).reshape(5, 1)
    z = np.linspace(-6, 6, 4)
    grid = morvantm.field(example, r, z)
    assert grid.shape == (5, 4, 2) and grid.dtype == np.float64 and grid.flags.c_contiguous
    rr, zz = np.broadcast_arrays(r, z)
    assert morvantm.flux(example, r, z).shape == (5, 4)
    assert morvantm.hfield(example, r, z).shape == (5, 4, 2)
    assert morvantm.field(example, 7.5, 0).shape == (2,)
    assert morvantm.flux(example, 7.5, 0).shape == ()
    # Each point alone, lists, integers and a strided view give the same values.
    np.testing.assert_array_equal(grid[2, 3], morvantm.field(example, float(rr[2, 3]), float(zz[2, 3])))
    np.testing.assert_array_equal(grid, morvantm.field(example, rr.tolist(), zz.tolist()))
    wide = np.linspace(0, 12, 9)
    np.testing.assert_array_equal(morvantm.field(example, wide[::2], 1), morvantm.field(example, wide[::2].copy(), 1.0))
    np.testing.assert_array_equal(morvantm.field(example, [0, 3, 6], [1, 2, 3]),
                                  morvantm.field(example, np.array([0, 3, 6]), np.array([1, 2, 3], dtype=np.int32)))
    # The map is the grid of its rows of z.
    np.testing.assert_array_equal(morvantm.field_map(example, r.ravel(), z), grid.transpose(1, 0, 2))
    assert morvantm.field(example, np.empty((0, 3)), 0).shape == (0, 3, 2)


def test_units_and_threads(example):
    rng = np.random.default_rng(1)
    r, z = rng.uniform(0, 15, 20000), rng.uniform(-10, 10, 20000)
    tesla = morvantm.field(example, r, z, threads=1)
    for threads in (2, 3, 0):
        np.testing.assert_array_equal(morvantm.field(example, r, z, threads=threads), tesla)
        np.testing.assert_array_equal(morvantm.flux(example, r, z, threads=threads), morvantm.flux(example, r, z))
    np.testing.assert_allclose(morvantm.field(example, r, z, b_unit="G"), tesla * 1e4, rtol=1e-15)
    np.testing.assert_allclose(morvantm.field(example, r, z, b_unit="kG"), tesla * 10, rtol=1e-15)
    np.testing.assert_allclose(morvantm.field(example, r, z, b_unit="mT"), tesla * 1e3, rtol=1e-15)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda d: morvantm.field(d, 1, 1, solver="sliced"), 'solver: expected "exact" or "slices", found "sliced"'),
        (lambda d: morvantm.field(d, 1, 1, b_unit="gauss"), 'b_unit: expected T, mT, G or kG, found "gauss"'),
        (lambda d: morvantm.field(d, [1, 2], [1, 2, 3]), "broadcast"),
        (lambda d: morvantm.field(d, 1, 1, threads=-1), "threads: expected 0 (one per core) or more, found -1"),
        (lambda d: morvantm.gradient(d, 1, 1, b_unit="gauss"), "b_unit: expected T, mT, G or kG"),
        (lambda d: morvantm.line(d, (0, 0), (1, 1), n=1), "at least 2 points"),
        (lambda d: morvantm.line(d, (0, 0), (1,), n=5), "line: end: expected two numbers"),
        (lambda d: morvantm.force(d, [0, 1], 0), "force: every part is moving"),
        (lambda d: morvantm.force(d, 1.5, 0), "force: moving: expected a part's index (an int from 0), its name "
                                              "(a str) or a list of them, found float 1.5"),
        (lambda d: morvantm.force(d, [1, None], 0), "force: moving: expected a part's index (an int from 0) or "
                                                    "name (a str), found NoneType None"),
        (lambda d: morvantm.force(d, True, 0), "found bool True"),
        (lambda d: morvantm.force(d, 5, 0), "force: moving: no part 5 (the design has 2, numbered from 0)"),
        (lambda d: morvantm.force(d, "ring", 0), 'force: moving: no part is named "ring"'),
        (lambda d: morvantm.force(d, 1, 0, stiffness=True, solver="slices"), "gradient"),
    ],
)
def test_bad_arguments(example, call, message):
    with pytest.raises(ValueError) as error:
        call(example)
    assert message in str(error.value)


def test_force_names_parts_as_python_numbers_them():
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(0, 5), z=(0, 2), br=1.2, name="lower")
    d.add_magnet(r=(0, 5), z=(3, 5), br=1.2, name="upper")
    d.add_magnet(r=(7, 9), z=(3, 5), br=1.2, name="upper")
    with pytest.raises(ValueError) as error:
        morvantm.force(d, 1, -1.5)
    assert str(error.value) == ('force: at offset -1.5, moving part 1 ("upper") overlaps fixed part 0 ("lower") '
                                '(their cross-sections share an area; touching is allowed)')
    with pytest.raises(ValueError) as error:
        morvantm.force(d, "upper", 1)
    assert str(error.value) == ('force: moving: 2 parts are named "upper" (parts 1 and 2): give the index of the '
                                'one you mean')
    assert morvantm.force(d, np.int64(0), -1).shape == ()


def test_stiffness_is_the_slope_of_the_force(example):
    # kz comes from the field's gradient, not from differences: check it against them.
    h = 1e-4
    fk = morvantm.force(example, 1, [-h, 0.0, h], stiffness=True)
    assert fk.shape == (3, 2)
    slope = -(fk[2, 0] - fk[0, 0]) / (2 * h)
    assert abs(fk[1, 1] - slope) <= 1e-6 * max(abs(slope), 1e-3)
    assert (fk[:, 0] == morvantm.force(example, 1, [-h, 0.0, h])).all()


def test_stiffness_at_contact_of_equal_radii_is_infinite_with_a_warning(tmp_path):
    # Two cylinders of one radius touching: kz is -inf there (the command line's note), finite
    # off contact, and one warning says why.
    path = tmp_path / "Pair.txt"
    path.write_text("2\n-1 0 0 1 20 1 9550\n0 1 0 1 20 1 9550\n")
    d = morvantm.Design.load(str(path))
    with pytest.warns(RuntimeWarning, match=r"kz is infinite at dz 0: .*magnets of one radius face to face"):
        fk = morvantm.force(d, 1, [0.0, 0.5], stiffness=True)
    assert fk[0, 1] == -np.inf and np.isfinite(fk[1]).all() and np.isfinite(fk[0, 0])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        morvantm.force(d, 1, [0.5, 1.0], stiffness=True)


@pytest.mark.parametrize(
    "r, error, message",
    [
        (None, TypeError, "r: expected real numbers, found None"),
        ([1.0, None], TypeError, "r: expected real numbers, found Python objects ([1.0, None])"),
        (np.ma.masked_array([1.0, 2.0], mask=[0, 1]), TypeError, "r: expected real numbers, found a masked array"),
        (np.array([1 + 2j]), TypeError, "r: expected real numbers, found complex values"),
        (["a"], TypeError, "r: expected real numbers, could not convert text (['a'])"),
        (np.array(["2021-01-01"], dtype="datetime64[D]"), TypeError, "r: expected real numbers, found values of dtype"),
        ([[0.0, 1.0], [2.0, np.nan]], ValueError, "r: expected finite numbers, found nan at index [1, 1]"),
        (np.inf, ValueError, "r: expected finite numbers, found inf"),
    ],
)
def test_what_is_not_a_real_finite_number_is_refused(example, r, error, message):
    # One rule for every function of points, as for line and force.
    solved = morvantm.solve(example)
    calls = [lambda r, z, f=f: f(example, r, z) for f in (morvantm.field, morvantm.flux, morvantm.gradient,
                                                     morvantm.hfield, morvantm.field_map)]
    for call in calls + [solved.field, solved.hfield]:
        with pytest.raises(error) as raised:
            call(r, 1.0)
        assert str(raised.value).startswith(message), str(raised.value)
    with pytest.raises(error, match="^z: "):
        morvantm.field(example, 1.0, r)


def test_broadcast_views_are_read_in_place(example):
    # A strided field of a structured array, reversed and broadcast views: the values of their copies.
    rows = np.zeros(7, dtype=[("r", "f8"), ("flag", "i4")])
    rows["r"] = np.linspace(0, 12, 7)
    z = np.linspace(-6, 6, 5)[::-1].reshape(5, 1)
    np.testing.assert_array_equal(morvantm.field(example, rows["r"], z),
                                  morvantm.field(example, *np.broadcast_arrays(rows["r"].copy(), z.copy())))
    np.testing.assert_array_equal(morvantm.hfield(example, rows["r"][::-2], 1.5, h_unit="A/m"),
                                  1e3 * morvantm.hfield(example, rows["r"][::-2].copy(), 1.5))
    # A (n, 1) by (n,) grid takes no more memory than its output: the inputs are not spread out to it.
    r, z = np.linspace(0, 12, 700).reshape(700, 1), np.linspace(-6, 6, 700)
    tracemalloc.start()
    try:
        psi = morvantm.flux(example, r, z)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert psi.shape == (700, 700) and peak < psi.nbytes * 1.2, (peak, psi.nbytes)
    np.testing.assert_array_equal(psi[::97, ::89], morvantm.flux(example, r[::97], z[::89]))
