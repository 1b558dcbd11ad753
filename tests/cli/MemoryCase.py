"""Peak memory of large runs stays bounded (not their time: that is for the benchmark).

Each run's peak resident size is read from the kernel's accounting of the ended child (wait4).
Before the bound the page kept every point drawn (some 120 bytes each) and every thread a few
rows in flight: these runs took 260 to 620 MB. Usage: MemoryCase.py CLI WORKDIR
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

LIMIT_KB = 200 * 1024
runs = [
    # 4 million points, with and without the page's operations.
    ["fieldmap", "--mag", "MagData1.txt", "--nzr", "1000", "--nrr", "2000"],
    ["fieldmap", "--mag", "MagData1.txt", "--nzr", "1000", "--nrr", "2000", "--page-ops", "page.txt"],
    # The widest rows allowed, on every core.
    ["fieldmap", "--mag", "MagData1.txt", "--nzr", "10", "--nrr", "100000"],
    # The most lines allowed, with and without the page.
    ["lines", "--mag", "MagData1.txt", "--nlines", "100000"],
    ["lines", "--mag", "MagData1.txt", "--nlines", "100000", "--page-ops", "page.txt"],
]
failed = False
for args in runs:
    child = subprocess.Popen([cli] + args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = child.stderr.read().decode()
    _, status, usage = os.wait4(child.pid, 0)
    peak = usage.ru_maxrss  # kilobytes on Linux
    print(f"{' '.join(args)}: {peak // 1024} MB")
    if os.waitstatus_to_exitcode(status) != 0:
        print(f"  failed: {err.strip()}")
        failed = True
    elif peak > LIMIT_KB:
        print(f"  over the bound of {LIMIT_KB // 1024} MB")
        failed = True
    if args[-1] == "page.txt":
        with open(os.path.join(work, "page.txt")) as f:
            if "draws at most 1000000 points" not in f.read():
                print("  the page does not say what it left out")
                failed = True
    for name in os.listdir(work):
        if name != "MagData1.txt":
            os.remove(os.path.join(work, name))
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failed else 0)
