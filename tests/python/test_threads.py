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


# The peak memory of a command, measured by a small process of its own: a child forked from this
# one would count this process's pages, which it shares until its exec, as its own.
PEAK = """
import os, sys
pid = os.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
"""


def test_long_iron_curve_memory_is_bounded(cli, tmp_path):
    out = tmp_path / "curve.csv"
    run = subprocess.run([sys.executable, "-c", PEAK, "taskset", "-c", cores(2), cli, "force", "--mag", str(DISC),
                          "--moving", "4", "--dz", "0:5:100", "--out", str(out)],
                         capture_output=True, text=True, check=True)
    status, peak = (int(v) for v in run.stdout.split())
    assert status == 0, run.stderr
    assert len(out.read_text().splitlines()) == 102
    # Two solves in flight at the default mesh level (about 350 MB measured); a thread per core of
    # the machine instead of the two allowed held well over a gigabyte.
    assert peak < 500 * 1024, f"peak {peak / 1024:.0f} MB"
