# Thread counts follow the CPU affinity (taskset, a cpuset): one allowed core, one thread, for the
# command line and the module; and a long force curve with iron holds the memory of one solve per
# thread, not one per core of the machine.
import os
import subprocess
import sys

import pytest

import morvantm
from conftest import SOURCE

DISC = SOURCE / "examples" / "steel-disc-on-pot.toml"


def cores(n):
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < n:
        pytest.skip(f"fewer than {n} allowed cores")
    return ",".join(str(c) for c in allowed[:n])


def test_one_allowed_core_one_thread(cli):
    one = cores(1)
    run = subprocess.run(["taskset", "-c", one, cli, "force", "--mag", str(DISC), "--moving", "4", "-v"],
                         capture_output=True, text=True, check=True)
    assert run.stderr.splitlines()[0] == "force: 1 thread, one per core this process may run on"
    py = subprocess.run(["taskset", "-c", one, sys.executable, "-c", "import morvantm; print(morvantm.default_threads())"],
                        capture_output=True, text=True, check=True)
    assert py.stdout.strip() == "1"
    assert morvantm.default_threads() == min(len(os.sched_getaffinity(0)), 256)


def test_long_iron_curve_memory_is_bounded(cli):
    proc = subprocess.Popen(["taskset", "-c", cores(2), cli, "force", "--mag", str(DISC), "--moving", "4",
                             "--dz", "0:5:100"], stdout=subprocess.PIPE, text=True)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    assert status == 0
    assert len(out.splitlines()) == 102
    assert usage.ru_maxrss < 300 * 1024, f"peak {usage.ru_maxrss / 1024:.0f} MB"
