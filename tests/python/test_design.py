# Designs as values: built, read, written, pickled and compared; bad parts refused with the reason.
import pathlib
import pickle
import warnings

import numpy as np
import pytest

import morvantm
from conftest import EXAMPLE


def assembly(unit="mm", scale=1.0):
    d = morvantm.Design(unit=unit, temperature=40)
    d.add_magnet(r=(0, 5 * scale), z=(0, 10 * scale), material="N42")
    d.add_magnet(r=(6 * scale, 9 * scale), z=(12 * scale, 20 * scale), br=1.3, magnetisation="-z", slices=12,
                 name="ring", temperature=60)
    return d


def test_round_trips(tmp_path):
    d = assembly()
    assert d.add_coil(r=(12, 14), z=(0, 30), turns=250, current=-1.5, name="drive") == 2
    assert d.unit == "mm" and d.temperature == 40 and len(d) == 3
    assert d.parts[2] == {"kind": "coil", "name": "drive", "r": (12.0, 14.0), "z": (0.0, 30.0), "turns": 250.0,
                          "current": -1.5, "wire": None, "awg": None, "fill": None, "conductor": None,
                          "temperature": None}
    assert pickle.loads(pickle.dumps(d)) == d
    path = tmp_path / "pair.toml"
    d.save(str(path))
    assert path.read_text() == str(d)
    back = morvantm.Design.load(str(path))
    assert back == d and str(back) == str(d)
    # A value that needs all 17 digits comes back exactly.
    e = morvantm.Design(unit="cm")
    e.add_magnet(r=(0.1, 1 / 3), z=(-2 / 7, 1e-9), br=np.nextafter(1.2, 2))
    assert pickle.loads(pickle.dumps(e)) == e and e != d
    with pytest.raises(ValueError, match="unit"):
        morvantm.Design.load(str(path), unit="cm")


def test_magnetisation_at_an_angle():
    d = morvantm.Design()
    d.add_magnet(r=(1, 5), z=(0, 3), br=1.2, magnetisation=30)
    d.add_magnet(r=(1, 5), z=(10, 13), br=1.2, magnetisation=90)
    assert d.parts[0]["magnetisation"] == 30.0 and d.parts[1]["magnetisation"] == 90.0
    assert "magnetisation = 30\n" in str(d)  # written back as the number
    with pytest.raises(ValueError, match="magnetisation: expected an angle"):
        d.add_magnet(r=(1, 5), z=(20, 23), br=1.2, magnetisation=400)


def test_parts_are_read_only_copies():
    d = assembly()
    parts = d.parts
    assert isinstance(parts, tuple)
    assert parts[1] == {"kind": "magnet", "name": "ring", "r": (6.0, 9.0), "z": (12.0, 20.0), "material": None,
                        "br": 1.3, "magnetisation": "-z", "slices": 12, "temperature": 60.0, "outline": None,
                        "mu_r": None}
    parts[1]["br"] = 0.1
    assert d.parts[1]["br"] == 1.3
    with pytest.raises(AttributeError):
        d.parts = ()


def test_magnet_data_file_in_a_unit():
    cm = morvantm.Design.load(str(EXAMPLE))
    mm = morvantm.Design.load(str(EXAMPLE), unit="mm")
    assert cm.unit == "cm" and mm.unit == "mm" and cm.parts == mm.parts
    assert [p["magnetisation"] for p in cm.parts] == ["-z", "+z"]
    # Its remanence, written as the shortest decimal, gives back the file's NI exactly.
    back = pickle.loads(pickle.dumps(cm))
    assert back == cm
    np.testing.assert_array_equal(morvantm.field(back, [0, 7.5], [0, 6]), morvantm.field(cm, [0, 7.5], [0, 6]))


def test_physics_does_not_depend_on_the_unit():
    # The same magnets in mm and in cm: the same field at the same physical point, the same force.
    mm, cm = assembly("mm", 10.0), assembly("cm", 1.0)
    r, z = np.linspace(0, 120, 7), np.linspace(-30, 250, 7)
    np.testing.assert_allclose(morvantm.field(mm, r, z), morvantm.field(cm, r / 10, z / 10), rtol=1e-13, atol=1e-16)
    np.testing.assert_allclose(morvantm.force(mm, "ring", [0, 5, 40]), morvantm.force(cm, "ring", [0, 0.5, 4]),
                               rtol=1e-12)


@pytest.mark.parametrize(
    "kwargs, message",
    [
        (dict(r=(0, 1), z=(0, 1)), "give either material or br"),
        (dict(r=(0, 1), z=(0, 1), material="N42", br=1.2), "give either material or br"),
        (dict(r=(0, 1), z=(0, 1), material="N99"), 'material: unknown grade "N99"'),
        (dict(r=(2, 1), z=(0, 1), br=1), "r: the inner radius 2 is above the outer radius 1"),
        (dict(r=(-1, 1), z=(0, 1), br=1), "r: the inner radius -1 is below 0"),
        (dict(r=(0, 1), z=(3, 1), br=1), "z: the bottom 3 is above the top 1"),
        (dict(r=(0, 1), z=(1, 1), br=1), "z: the bottom and the top are both 1"),
        (dict(r=(0, 1, 2), z=(0, 1), br=1), "r: expected two numbers"),
        (dict(r=(0, float("inf")), z=(0, 1), br=1), "r: expected finite numbers"),
        (dict(r=(0, 1), z=(0, 1), br=-1), "br: expected a remanence of 0 T or more"),
        (dict(r=(0, 1), z=(0, 1), br=1, magnetisation="z"), 'magnetisation: expected "+z", "-z", "+r" or "-r"'),
        (dict(r=(0, 1), z=(0, 1), br=1, slices=0), "slices: expected 1 or more, found 0"),
    ],
)
def test_bad_magnets(kwargs, message):
    d = morvantm.Design()
    with pytest.raises(ValueError) as error:
        d.add_magnet(**kwargs)
    assert message in str(error.value) and len(d) == 0


def test_bad_files_and_units(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("2\n1 2 a\n")
    with pytest.raises(ValueError, match=r"bad\.txt:2: coil 1, Rmin: expected a number"):
        morvantm.Design.load(str(bad))
    with pytest.raises(ValueError, match='unit: expected mm, cm, m or in, found "km"'):
        morvantm.Design(unit="km")
    with pytest.raises(ValueError, match="cannot open"):
        morvantm.Design.load(str(tmp_path / "missing.toml"))
    with pytest.raises(ValueError, match="cannot be created"):
        assembly().save(str(tmp_path / "no" / "such" / "folder.toml"))


def test_save_through_links_and_into_a_fifo(tmp_path):
    import os
    import stat
    import threading

    (tmp_path / "real.toml").write_text("old\n")
    os.chmod(tmp_path / "real.toml", 0o640)
    os.symlink("real.toml", tmp_path / "link.toml")
    assembly().save(tmp_path / "link.toml")
    assert os.path.islink(tmp_path / "link.toml")
    assert (tmp_path / "real.toml").read_text() == str(assembly())
    assert stat.S_IMODE(os.stat(tmp_path / "real.toml").st_mode) == 0o640
    os.symlink(".", tmp_path / "folder.toml")
    with pytest.raises(ValueError, match="symbolic link to a folder"):
        assembly().save(tmp_path / "folder.toml")
    os.mkfifo(tmp_path / "pipe")
    got = []
    reader = threading.Thread(target=lambda: got.append((tmp_path / "pipe").read_text()))
    reader.start()
    assembly().save(tmp_path / "pipe")
    reader.join()
    assert got == [str(assembly())] and stat.S_ISFIFO(os.lstat(tmp_path / "pipe").st_mode)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["folder.toml", "link.toml", "pipe", "real.toml"]


# add_iron refuses what the design file's [[iron]] table refuses, with the same words after the
# key (the file adds its name and line, the module "add_iron: ").
IRON_REFUSALS = [
    (dict(r=(0, 1), z=(0, 1)), "r = [0, 1]\nz = [0, 1]", 'mu_r: missing in [[iron]] "yoke" (give mu_r, material or bh)'),
    (dict(r=(0, 1), z=(0, 1), mu_r=0.5), "r = [0, 1]\nz = [0, 1]\nmu_r = 0.5",
     "mu_r: expected a relative permeability >= 1"),
    (dict(r=(1, 0), z=(0, 1), mu_r=10), "r = [1, 0]\nz = [0, 1]\nmu_r = 10",
     "r: expected [inner, outer] with the second larger"),
    (dict(r=(0, 1), mu_r=10), "r = [0, 1]\nmu_r = 10", 'z: missing in [[iron]] "yoke" (give outline, or r and z)'),
    (dict(outline=[(0, 0), (1, 0), (1, 1)], r=(0, 1), z=(0, 1), mu_r=10),
     "outline = [[0, 0], [1, 0], [1, 1]]\nr = [0, 1]\nz = [0, 1]\nmu_r = 10",
     "outline: give either outline or r and z, not both"),
    (dict(outline=[(0, 0), (1, 0)], mu_r=10), "outline = [[0, 0], [1, 0]]\nmu_r = 10",
     'outline: iron "yoke": the outline has 2 points; it needs at least three'),
    (dict(outline=[(0, 0), (2, 0), (0, 2), (2, 2)], mu_r=10), "outline = [[0, 0], [2, 0], [0, 2], [2, 2]]\nmu_r = 10",
     'outline: iron "yoke": point 4 (2, 2): the edge from it crosses the edge from point 2; the outline must not cross itself'),
    (dict(outline=[(0, 0), (1, 0), (1, 2, 3)], mu_r=10), "outline = [[0, 0], [1, 0], [1, 2, 3]]\nmu_r = 10",
     "outline: point 3: expected a pair [a, b]"),
    (dict(r=(0, 1), z=(0, 1), mu_r=10, material="pure-iron"), "r = [0, 1]\nz = [0, 1]\nmu_r = 10\nmaterial = \"pure-iron\"",
     "mu_r: give only one of mu_r, material and bh"),
    (dict(r=(0, 1), z=(0, 1), bh=[(0, 0)]), "r = [0, 1]\nz = [0, 1]\nbh = [[0, 0]]",
     "bh: expected at least two [H, B] points"),
]


@pytest.mark.parametrize("kwargs, table, message", IRON_REFUSALS)
def test_add_iron_refuses_as_the_design_file(tmp_path, kwargs, table, message):
    with pytest.raises(ValueError) as raised:
        morvantm.Design(unit="mm").add_iron(name="yoke", **kwargs)
    assert str(raised.value) == "add_iron: " + message
    path = tmp_path / "iron.toml"
    path.write_text('format = 1\nunit = "mm"\n\n[[iron]]\nname = "yoke"\n' + table + "\n")
    with pytest.raises(ValueError) as read:
        morvantm.Design.load(str(path))
    assert str(read.value).split(": ", 2)[2].startswith(message.split(": ", 1)[1]), str(read.value)
    assert str(read.value).split(": ", 2)[1] == message.split(": ", 1)[0], str(read.value)


def test_add_iron_names_curves_the_solver_refuses():
    # Checked at once, where the design file leaves it to the solver.
    with pytest.raises(ValueError, match='add_iron: material: iron "cup": unknown material "cheese"'):
        morvantm.Design().add_iron(r=(0, 1), z=(0, 1), material="cheese", name="cup")
    with pytest.raises(ValueError, match="add_iron: bh: .*H and B must both increase"):
        morvantm.Design().add_iron(r=(0, 1), z=(0, 1), bh=[(100, 1), (50, 1.2)])


def test_iron_parts_in_full(tmp_path):
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(0, 10), z=(0, 6), material="N42")
    assert d.add_iron(outline=[(0, -3), (15, -3), (15, 8), (12, 8), (12, 0), (0, 0)], material="steel-1010",
                      name="cup") == 1
    d.add_iron(r=(0, 10), z=(6, 8), mu_r=1000, name="pole")
    d.add_iron(r=(20, 21), z=(0, 1), bh=[(0, 0), (100, 1), (1e5, 2)])
    assert d.parts[1] == {"kind": "iron", "name": "cup", "outline": ((0.0, -3.0), (15.0, -3.0), (15.0, 8.0),
                          (12.0, 8.0), (12.0, 0.0), (0.0, 0.0)), "mu_r": None, "material": "steel-1010", "bh": None}
    assert d.parts[2]["mu_r"] == 1000 and d.parts[2]["outline"] == ((0, 6), (10, 6), (10, 8), (0, 8))
    assert d.parts[3]["bh"] == ((0, 0), (100, 1), (1e5, 2)) and d.parts[3]["material"] is None
    path = tmp_path / "pot.toml"
    d.save(str(path))
    assert morvantm.Design.load(str(path)) == d and pickle.loads(pickle.dumps(d)) == d
    # The same pot as the example file computes the same field, flux and line.
    example = morvantm.Design.load(str(EXAMPLE.parent / "PotMagnet.toml"))
    built = morvantm.Design(unit="mm")
    built.add_magnet(r=(0, 10), z=(0, 6), material="N42", name="disc")
    built.add_iron(outline=[(0, -3), (15, -3), (15, 8), (12, 8), (12, 0), (0, 0)], material="steel-1010", name="cup")
    built.add_iron(r=(0, 10), z=(6, 8), mu_r=1000, name="pole")
    assert built == example


@pytest.mark.parametrize(
    "call, message",
    [
        # What the design file's reader refuses, refused when it is made, in the reader's words.
        (lambda d: morvantm.Design(temperature=-300), "temperature: -300 degrees C is below absolute zero"),
        (lambda d: setattr(d, "temperature", -280), "temperature: -280 degrees C is below absolute zero"),
        (lambda d: d.add_magnet(r=(0, 1), z=(30, 31), br=1, temperature=-274),
         "add_magnet: temperature: -274 degrees C is below absolute zero"),
        (lambda d: d.add_coil(r=(20, 21), z=(0, 1), turns=0), "add_coil: turns: the number of turns must be above 0, "
                                                               "found 0"),
        (lambda d: d.add_coil(r=(4, 7), z=(13, 14)),
         'add_coil: part 2 overlaps part 1 ("ring"): their cross-sections share an area'),
        (lambda d: d.replace("ring", r=(4, 9), z=(9, 13)), 'replace: part 1 ("ring") overlaps part 0: their '
                                                            'cross-sections'),
        (lambda d: d.replace(0, turns=3), "replace: turns: part 0 is a magnet, which has no turns (its keys: name, r, "
                                          "z, material, br, magnetisation, slices, temperature, outline, mu_r)"),
        (lambda d: d.replace(5, br=1), "replace: part: no part 5 (the design has 2, numbered from 0)"),
        (lambda d: d.remove("disc"), 'remove: part: no part is named "disc"'),
        (lambda d: setattr(d, "unit", "km"), 'unit: expected mm, cm, m or in, found "km"'),
    ],
)
def test_refused_as_the_design_file_refuses(call, message):
    d = assembly()
    before = str(d)
    with pytest.raises(ValueError) as error:
        call(d)
    assert str(error.value).startswith(message), str(error.value)
    assert str(d) == before


def test_parts_changed_in_place(tmp_path):
    d = assembly()
    d.add_coil(r=(12, 14), z=(0, 30), turns=250, current=-1.5, name="drive")
    assert d.replace("drive", current=2.0) == 2 and d.parts[2]["current"] == 2 and d.parts[2]["turns"] == 250
    d.replace(0, br=1.1)  # the remanence replaces the grade
    assert d.parts[0]["br"] == 1.1 and d.parts[0]["material"] is None
    d.remove(1)
    assert [p["name"] for p in d.parts] == ["", "drive"]
    # The unit converts the lengths: the same physical design, its field the same at the same place.
    field_mm = morvantm.field(d, [3, 20], [5, 40])
    d.unit = "cm"
    assert d.unit == "cm" and d.parts[1]["r"] == (1.2, 1.4) and d.parts[1]["current"] == 2
    np.testing.assert_allclose(morvantm.field(d, [0.3, 2], [0.5, 4]), field_mm, rtol=1e-13)
    d.add_iron(r=(0, 0.5), z=(-0.3, -0.1), mu_r=500, name="plate")
    d.replace("plate", material="pure-iron", r=(0, 0.6), z=(-0.3, -0.1))
    assert d.parts[2]["material"] == "pure-iron" and d.parts[2]["mu_r"] is None
    assert d.parts[2]["outline"] == ((0, -0.3), (0.6, -0.3), (0.6, -0.1), (0, -0.1))
    d.temperature = 25
    assert d.temperature == 25
    # Saved and read back through path-likes.
    d.save(tmp_path / "changed.toml")
    assert morvantm.Design.load(tmp_path / "changed.toml") == d
    assert morvantm.Design.load(pathlib.PurePath(tmp_path / "changed.toml")) == d
    with pytest.raises(TypeError):
        d.save(3)


def test_a_magnet_data_files_magnet_keeps_its_ni_when_replaced():
    d = morvantm.Design.load(str(EXAMPLE))
    before = morvantm.field(d, [0, 7.5], [0, 6])
    d.replace(0, name="inner")
    assert d.parts[0]["name"] == "inner"
    np.testing.assert_array_equal(morvantm.field(d, [0, 7.5], [0, 6]), before)


def test_too_hot_a_grade_warns_in_the_windows_words(tmp_path):
    d = morvantm.Design(unit="mm")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        d.add_magnet(r=(0, 5), z=(0, 2), material="N42", name="disc", temperature=200)
        d.add_magnet(r=(0, 5), z=(3, 5), material="N42SH")
        assert [str(w.message) for w in caught] == [
            'part 0 ("disc"): 200 degrees C is above the maximum working temperature of N42 (80 degrees C)']
        assert caught[0].category is UserWarning and caught[0].filename == __file__
        d.temperature = 160  # N42SH's 150 degrees C passed; the disc keeps its own 200
        assert [str(w.message) for w in caught[1:]] == [
            'part 0 ("disc"): 200 degrees C is above the maximum working temperature of N42 (80 degrees C)',
            "part 1: 160 degrees C is above the maximum working temperature of N42SH (150 degrees C)"]
    # A warning made an error leaves the design as it was.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning):
            d.add_magnet(r=(0, 5), z=(6, 7), material="N35")
    assert len(d) == 2


def test_materials():
    grades = {m["name"]: m for m in morvantm.materials()}
    assert grades["N42"]["max_temperature"] == 80 and grades["N42SH"]["max_temperature"] == 150
    assert set(grades["N42"]) == {"name", "family", "br", "hcj", "max_temperature", "alpha_br", "beta_hcj"}
    d = morvantm.Design()
    for name in grades:
        d.add_magnet(r=(0, 1), z=(2 * len(d), 2 * len(d) + 1), material=name, temperature=20)
    assert len(d) == len(grades)
def test_a_sphere_is_a_dipole_outside_and_round_trips(tmp_path):
    d = morvantm.Design(unit="cm")
    assert d.add_sphere(z=1.0, radius=2.0, br=1.2, name="ball") == 0
    assert d.parts[0] == {"kind": "sphere", "name": "ball", "z": 1.0, "radius": 2.0, "material": None, "br": 1.2,
                          "magnetisation": "+z", "temperature": None, "mu_r": None}
    d.save(str(tmp_path / "s.toml"))
    assert morvantm.Design.load(str(tmp_path / "s.toml")) == d
    # On the axis above it, Bz = (2/3) Br (R / dz)^3 in gauss; inside, (2/3) Br.
    b = morvantm.field(d, np.array([0.0, 0.0]), np.array([5.0, 1.5]), b_unit="G")
    assert b[0][1] == pytest.approx(2 / 3 * 1.2e4 * (2.0 / 4.0) ** 3, rel=1e-13)
    assert b[1][1] == pytest.approx(2 / 3 * 1.2e4, rel=1e-13)
    with pytest.raises(ValueError, match='add_sphere: magnetisation: expected "\\+z" or "-z", found "\\+r"'):
        d.add_sphere(z=0, radius=1, br=1, magnetisation="+r")
    d.replace("ball", material="N42", radius=1.5)
    assert d.parts[0]["material"] == "N42" and d.parts[0]["br"] is None and d.parts[0]["radius"] == 1.5


def test_polygon_magnet_and_recoil_permeability(tmp_path):
    # A chamfered disc by its outline, as the design file's [[magnet]] outline: the same field as
    # the file read back, and r, z or outline replaced in either direction.
    d = morvantm.Design(unit="mm")
    d.add_magnet(outline=[(0, 0), (10, 0), (10, 4), (6, 8), (0, 8)], material="N42", name="cone", mu_r=1.05)
    part = d.parts[0]
    assert part["r"] == (0, 10) and part["z"] == (0, 8) and part["mu_r"] == 1.05
    assert part["outline"][3] == (6, 8)
    path = tmp_path / "cone.toml"
    d.save(path)
    back = morvantm.Design.load(path)
    assert back == d
    assert (morvantm.field(back, 3.0, 12.0) == morvantm.field(d, 3.0, 12.0)).all()
    d.replace("cone", r=(0, 5), z=(0, 2))
    assert d.parts[0]["outline"] is None and d.parts[0]["r"] == (0, 5)
    d.replace(0, outline=[(0, 0), (3, 0), (3, 3)])
    assert d.parts[0]["z"] == (0, 3)
    # mu_r along and across the magnetisation, as the file's pair, kept by replace.
    d.replace(0, mu_r=(1.05, 1.2))
    d.replace(0, br=1.1)
    assert d.parts[0]["mu_r"] == (1.05, 1.2)
    assert "mu_r = [1.05, 1.2]" in str(d)
    for kwargs, message in (({"r": (0, 1), "outline": [(0, 0), (1, 0), (1, 1)]}, "outline: give either outline"),
                            ({"r": (20, 21), "z": (0, 1), "mu_r": (1.05, 0.9)}, "mu_r: expected a recoil"),
                            ({"r": (20, 21), "z": (0, 1), "mu_r": (1, 2, 3)}, "mu_r: expected a number or a pair"),
                            ({"z": (0, 1)}, "r: missing"),
                            ({"r": (20, 21), "z": (0, 1), "mu_r": 0.5}, "mu_r: expected a recoil permeability")):
        with pytest.raises(ValueError, match=message):
            d.add_magnet(material="N42", **kwargs)
