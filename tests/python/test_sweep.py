# The sweep example on a two-worker LocalCluster: designs pickled to worker processes give the
# same forces as a serial loop here, and the CSV and the plot are written.
import csv
import importlib.machinery
import types

import numpy as np

from conftest import SOURCE


def test_sweep_on_two_workers_equals_a_serial_loop(tmp_path):
    loader = importlib.machinery.SourceFileLoader("sweep_dask", str(SOURCE / "examples" / "sweep_dask.py"))
    sweep = types.ModuleType(loader.name)
    sweep.__file__ = loader.path
    loader.exec_module(sweep)
    table, plot = tmp_path / "sweep.csv", tmp_path / "sweep.png"
    forces = sweep.main(["--workers", "2", "--heights", "3", "--gaps", "4", "--csv", str(table), "--plot", str(plot)])
    heights, gaps = list(np.linspace(1, 20, 3)), list(np.linspace(0.5, 15, 4))
    assert forces == sweep.run_serial(heights, gaps)
    with open(table) as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["height_mm", "gap_mm", "fz_N", "kz_N_per_mm"]
    assert [[float(v) for v in row] for row in rows[1:]] == [[h, g, fz, kz] for (h, g), (fz, kz) in
                                                            zip(sweep.grid(heights, gaps), forces)]
    # Facing rings magnetised against each other repel, more strongly as the gap closes.
    assert all(fz > 0 and kz > 0 for fz, kz in forces)
    assert plot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
