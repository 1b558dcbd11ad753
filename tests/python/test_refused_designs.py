"""Design files outside what the solvers compute, refused when they are read: the same
file:line: key: message from the command line's report as from Design.load, before any iron is
solved."""

import subprocess

import numpy as np
import pytest

import morvantm

MAGNET = '[[magnet]]\nr = [0, 5]\nz = [0, 10]\nmaterial = "N42"\nmagnetisation = "+z"\n'
IRON = "[[iron]]\nr = [0, 8]\nz = [11, 14]\n"

# (name, the file's text after unit = "mm", the line, the key, the message)
CASES = [
    ("remanence", '[[magnet]]\nr = [0, 5]\nz = [0, 10]\nbr = 1e308\nmagnetisation = "+z"\n', 5, "br",
     "the remanence 1e+308 T is above 100 T"),
    ("ni", '[[magnet]]\nr = [0, 5]\nz = [0, 10]\nni = 1e308\nmagnetisation = "+z"\n', 5, "ni",
     "1e+308 A/cm stands for a remanence above 100 T"),
    ("turns", "[[coil]]\nr = [5, 6]\nz = [0, 10]\nturns = 1e308\ncurrent = 1\n", 5, "turns",
     "the number of turns must be at most 1e9, found 1e+308"),
    ("current", "[[coil]]\nr = [5, 6]\nz = [0, 10]\nturns = 100\ncurrent = -1e308\n", 6, "current",
     "the current must be from -1e9 to 1e9 A, found -1e+308"),
    ("far ring", '[[magnet]]\nr = [5, 1e30]\nz = [0, 10]\nbr = 1.2\nmagnetisation = "+r"\n', 3, "r",
     "1e+30 is out of range: lengths are at most 1e6 m (1e+09 mm) from the origin"),
    ("tiny part", '[[magnet]]\nr = [0, 1e-9]\nz = [0, 1e-9]\nbr = 1.2\nmagnetisation = "+z"\n', 3, "r",
     "the part is 1e-09 mm across; a part must be at least 1e-6 m (0.001 mm) across"),
    ("huge iron", MAGNET + "[[iron]]\nr = [0, 1e10]\nz = [11, 14]\nmu_r = 1000\n", 8, "r",
     "1e+10 is out of range: lengths are at most 1e6 m (1e+09 mm) from the origin"),
    ("iron mu_r", MAGNET + IRON + "mu_r = 1e160\n", 10, "mu_r",
     "the relative permeability must be from 1 to 1e6, found 1e+160"),
    ("recoil mu_r", MAGNET + "mu_r = 1e7\n", 7, "mu_r", "the recoil permeability must be at most 1e6, found 1e+07"),
    ("B-H slope below mu0", MAGNET + IRON + "bh = [[1000, 1.0], [1e6, 1.1]]\n", 10, "bh",
     "point 2 (1e+06, 1.1): the step from (1000, 1) has a relative permeability dB/dH / mu0 of 0.07966; "
     "it must be from 1 to 1e6"),
    ("B below mu0 H", MAGNET + IRON + "bh = [[1e6, 0.5], [2e6, 3]]\n", 10, "bh",
     "point 1 (1e+06, 0.5): the step from (0, 0) has a relative permeability dB/dH / mu0 of 0.3979; "
     "it must be from 1 to 1e6"),
    ("B-H of mu_r 8e-6", MAGNET + IRON + "bh = [[1e5, 1e-6], [2e5, 2e-6]]\n", 10, "bh",
     "point 1 (1e+05, 1e-06): the step from (0, 0) has a relative permeability dB/dH / mu0 of 7.958e-06; "
     "it must be from 1 to 1e6"),
    ("B-H falling", MAGNET + IRON + "bh = [[100, 1], [50, 1.2]]\n", 10, "bh",
     "point 2 (50, 1.2): H and B must both increase from the point before"),
    ("iron material", MAGNET + IRON + 'material = "cheese"\n', 10, "material",
     'unknown material "cheese" (known: pure-iron, steel-1010, silicon-steel, cobalt-iron, stainless-430)'),
    ("past the Curie point", MAGNET + "temperature = 900\n", 7, "temperature",
     "900 degrees C is at or above the Curie point of N42 (310 degrees C), where the magnet has lost its "
     "magnetisation"),
    ("the design past the Curie point", "temperature = 400\n" + MAGNET, 2, "temperature",
     "part 1: the design's 400 degrees C is at or above the Curie point of N42 (310 degrees C), where the "
     "magnet has lost its magnetisation"),
    ("a winding below its range", "temperature = -250\n[[coil]]\nr = [5, 6]\nz = [0, 10]\nturns = 100\ncurrent = 1\n"
     "wire = 0.1\n", 2, "temperature", "part 1: the design's -250 degrees C is outside the range of the winding's "
     "resistance, -200 degrees C to 1085 degrees C (copper melts)"),
    ("a winding past its melting point", "[[coil]]\nr = [5, 6]\nz = [0, 10]\nturns = 100\ncurrent = 1\nfill = 0.5\n"
     'conductor = "aluminium"\ntemperature = 700\n', 9, "temperature",
     "700 degrees C is outside the range of the winding's resistance, -200 degrees C to 660 degrees C "
     "(aluminium melts)"),
    ("iron on a magnet", MAGNET + '[[iron]]\nname = "pole"\nr = [0, 8]\nz = [9, 14]\nmu_r = 1000\n', 7, "iron",
     'part 2 ("pole") overlaps part 1: their cross-sections share an area'),
    ("iron on a coil", "[[coil]]\nr = [10, 12]\nz = [0, 10]\nturns = 10\ncurrent = 1\n"
     "[[iron]]\noutline = [[0, 0], [11, 5], [0, 5]]\nmu_r = 1000\n", 7, "iron",
     "part 2 overlaps part 1: their cross-sections share an area"),
    ("iron on iron", MAGNET + IRON + 'mu_r = 1000\n[[iron]]\nr = [6, 9]\nz = [13, 20]\nmaterial = "pure-iron"\n',
     11, "iron", "part 3 overlaps part 2: their cross-sections share an area"),
    ("sphere on a magnet", MAGNET + '[[sphere]]\nz = 13\nradius = 3.5\nbr = 1\nmagnetisation = "+z"\n', 7,
     "sphere", "part 2 overlaps part 1: their cross-sections share an area"),
    ("line start far away", MAGNET + "[lines]\nr = [1, 1e30]\nz = [0, 0]\n", 7, "lines",
     "the start point (1e+30, 0) is out of range: lengths are at most 1e6 m from the origin"),
]


@pytest.mark.parametrize("text, line, key, message", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_refused_when_read(cli, tmp_path, text, line, key, message):
    path = tmp_path / "d.toml"
    path.write_text('unit = "mm"\n' + text)
    expected = f"{path}:{line}: {key}: {message}"
    run = subprocess.run([cli, "report", "--mag", str(path)], capture_output=True, text=True)
    assert (run.returncode, run.stdout, run.stderr) == (1, "", f"morvantm-cli: {expected}\n")
    with pytest.raises(ValueError) as error:
        morvantm.Design.load(str(path))
    assert str(error.value) == expected


def test_the_ranges_ends_are_accepted(tmp_path):
    # At the ends of the ranges the files read, and the iron solves beside a saturating part.
    path = tmp_path / "d.toml"
    path.write_text('unit = "m"\ntemperature = 309\n' +
                    MAGNET.replace("[0, 5]", "[0, 1e-6]").replace("[0, 10]", "[0, 1e-6]") +
                    "mu_r = 1e6\n[[coil]]\nr = [1, 2]\nz = [-1e6, 1e6]\nturns = 1e9\ncurrent = -1e9\n")
    with pytest.warns(UserWarning, match="above the maximum working temperature of N42"):
        design = morvantm.Design.load(str(path))
    assert np.all(np.isfinite(morvantm.field(design, 0.5, 0.0)))
    iron = tmp_path / "iron.toml"
    iron.write_text('unit = "mm"\n' + MAGNET + '[[iron]]\nr = [0, 3]\nz = [10, 20]\nmaterial = "steel-1010"\n'
                    "[[iron]]\nr = [0, 20]\nz = [-5, 0]\nmu_r = 1e6\n"
                    "[[iron]]\nr = [12, 14]\nz = [0, 10]\nbh = [[100, 0.5], [1e5, 1.5], [2e5, 1.6256]]\n")
    assert np.all(np.isfinite(morvantm.field(morvantm.Design.load(str(iron)), 1.0, 10.5)))


@pytest.mark.parametrize(
    "content, reason",
    [(b"\xff\xfeu\x00n\x00i\x00t\x00", "it starts with a UTF-16 byte-order mark"),
     (b"3\n\x80\x81 binary", "a byte UTF-8 does not have at byte 3"),
     (b'unit = "mm"\x00\n', "a NUL byte at byte 12")],
    ids=["UTF-16", "binary", "NUL"],
)
def test_a_file_that_is_not_text_is_named(cli, tmp_path, content, reason):
    path = tmp_path / "d.toml"
    path.write_bytes(content)
    with pytest.raises(ValueError) as error:
        morvantm.Design.load(str(path))
    assert str(error.value) == f"{path}: not a UTF-8 text file ({reason})"
    run = subprocess.run([cli, "report", "--mag", str(path)], capture_output=True, text=True)
    assert run.stderr == f"morvantm-cli: {path}: not a UTF-8 text file ({reason})\n"


@pytest.mark.parametrize(
    "call, message",
    [(lambda d: morvantm.line(d, (0, 0), (1, 1), n=50_000_000), "line: n: at most 10000000 points, found 50000000"),
     (lambda d: morvantm.force(d, [0], 0.0, threads=10**6),
      "threads: expected at most 1024 (0: one per core), found 1000000"),
     (lambda d: morvantm.field(d, 1, 1, threads=1025), "threads: expected at most 1024 (0: one per core), found 1025")],
    ids=["line points", "force threads", "field threads"],
)
def test_counts_beyond_their_caps(example, call, message):
    with pytest.raises(ValueError) as error:
        call(example)
    assert str(error.value) == message
