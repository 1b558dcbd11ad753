"""Peak memory of large runs stays bounded (not their time: that is for the benchmark).

Each run's peak resident size is read from the kernel's accounting of the ended child (wait4).
Before the bounds the page and the plot kept every point drawn (some 120 bytes each) and every
thread a few rows in flight: these runs took 220 MB to 2.8 GB. Usage: MemoryCase.py CLI WORKDIR
"""
import os
import shutil
import subprocess
import sys

cli, work = os.path.abspath(sys.argv[1]), sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
with open(os.path.join(work, "MagData1.txt"), "w") as f:
    f.write("1\n0 1 0 1 10 1 9550\n")

MB = 1024  # ru_maxrss is in kilobytes on Linux
runs = [
    # 4 million points, with and without the page's operations.
    (200 * MB, ["fieldmap", "--mag", "MagData1.txt", "--nzr", "1000", "--nrr", "2000"]),
    (200 * MB, ["fieldmap", "--mag", "MagData1.txt", "--nzr", "1000", "--nrr", "2000", "--page-ops", "page.txt"]),
    # ... and the vector plot of its 2 million arrows (2.8 GB before).
    (400 * MB, ["fieldmap", "--mag", "MagData1.txt", "--nzr", "1000", "--nrr", "2000", "--plot-ops", "plot.txt"]),
    # The widest rows allowed, on every core.
    (200 * MB, ["fieldmap", "--mag", "MagData1.txt", "--nzr", "10", "--nrr", "100000"]),
    # The most lines allowed, with and without the page, and their plot (2.2 GB before).
    (200 * MB, ["lines", "--mag", "MagData1.txt", "--nlines", "100000"]),
    (200 * MB, ["lines", "--mag", "MagData1.txt", "--nlines", "100000", "--page-ops", "page.txt"]),
    (400 * MB, ["lines", "--mag", "MagData1.txt", "--nlines", "100000", "--plot-ops", "plot.txt"]),
]
failed = False
for limit, args in runs:
    child = subprocess.Popen([cli] + args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = child.stderr.read().decode()
    _, status, usage = os.wait4(child.pid, 0)
    peak = usage.ru_maxrss
    print(f"{' '.join(args)}: {peak // MB} MB")
    if os.waitstatus_to_exitcode(status) != 0:
        print(f"  failed: {err.strip()}")
        failed = True
    elif peak > limit:
        print(f"  over the bound of {limit // MB} MB")
        failed = True
    if args[-1].endswith("ops.txt") or args[-1] in ("page.txt", "plot.txt"):
        with open(os.path.join(work, args[-1])) as f:
            if "draws at most" not in f.read():
                print("  the page does not say what it left out")
                failed = True
    for name in os.listdir(work):
        if name != "MagData1.txt":
            os.remove(os.path.join(work, name))
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failed else 0)
