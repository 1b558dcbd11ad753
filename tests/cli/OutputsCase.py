# What an output name is decides how it is written: FIFOs, devices and the standard streams in
# place; a link to a regular file through to its target (mode and owner kept), any other link
# refused; an output that is an input or another output refused before any work; SIGTERM and
# SIGHUP leave no temporary file and the earlier outputs; a dead run's temporary files go with the
# next run into the folder; a run's three map files go in place under the folder's lock.
# Run: OutputsCase.py CLI WORK_DIR.
import fcntl
import os
import pathlib
import shutil
import signal
import stat
import subprocess
import sys
import time

CLI, WORK = sys.argv[1], pathlib.Path(sys.argv[2])
shutil.rmtree(WORK, ignore_errors=True)
WORK.mkdir(parents=True)
os.chdir(WORK)
failures = []
ROOT = os.geteuid() == 0

MAGNET = "1\n0 1 0 1 10 1 100\n"
# Slices of a long coil on a fine grid: hours of work, stopped by the signals below.
SLOW_MAGNET = "1\n0 1 0 1 5000 1 100\n"
DESIGN = """unit = "mm"
[parameters]
gap = 2
[[magnet]]
r = [0, 10]
z = [0, 5]
material = "N42"
magnetisation = "+z"
[[magnet]]
r = [0, 10]
z = ["5 + gap", "10 + gap"]
material = "N42"
magnetisation = "-z"
"""
LINE = ["line", "--mag", "in.toml", "--from", "0,1", "--to", "0,2", "--n", "3"]
SWEEP = ["sweep", "--mag", "in.toml", "--vary", "gap=1:2:2", "--output", "force", "--moving", "2"]


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args, status=0, **kw):
    p = subprocess.run([CLI, *args], capture_output=True, text=True, **kw)
    if p.returncode != status:
        failures.append(f"{' '.join(args)}: exit status {p.returncode}, expected {status}\n{p.stderr}")
    return p


def fresh(name):
    """An empty folder to work in, with the magnet files."""
    folder = WORK / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    os.chdir(folder)
    pathlib.Path("MagData1.txt").write_text(MAGNET)
    pathlib.Path("in.toml").write_text(DESIGN)
    return folder


def temporaries(folder="."):
    return sorted(n for n in os.listdir(folder) if n.startswith(".") and n.endswith(".tmp"))


def stand_in_device(name):
    """A character device like /dev/null (1, 3) made here, or None where devices cannot be made."""
    try:
        os.mknod(name, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        return name
    except OSError:
        return None


fresh("reference")
expected_csv = run(*LINE).stdout
check(expected_csv.startswith("s,r,z,Br,Bz,B\n") and expected_csv.count("\n") == 4, "the reference line CSV")
expected_sweep = run(*SWEEP).stdout
check(expected_sweep.startswith("gap,force") and expected_sweep.count("\n") == 4, "the reference sweep CSV")

# ---- targets written in place: a FIFO, a character device, /dev/stdout into a pipe
fresh("streams")
os.mkfifo("pipe")
reader = os.open("pipe", os.O_RDONLY | os.O_NONBLOCK)  # the program's open finds a reader
run(*LINE, "--out", "pipe")
got = b""
while chunk := os.read(reader, 65536):
    got += chunk
os.close(reader)
check(got.decode() == expected_csv, f"the FIFO's reader got {got!r}")
reader = os.open("pipe", os.O_RDONLY | os.O_NONBLOCK)
run(*SWEEP, "--out", "pipe")
got = os.read(reader, 65536)
os.close(reader)
check(got.decode() == expected_sweep, f"the FIFO's reader got the sweep {got!r}")
check(stat.S_ISFIFO(os.lstat("pipe").st_mode), "the FIFO was replaced")

if stand_in_device("null"):
    run("fieldmap", "--nzr", "2", "--nrr", "2", "--br", "null", "--bz", "null", "--bvect", "null")
    check(stat.S_ISCHR(os.lstat("null").st_mode), "the character device was replaced")
    check(sorted(os.listdir(".")) == ["MagData1.txt", "in.toml", "null", "pipe"],
          f"files left beside the device: {sorted(os.listdir('.'))}")

# /dev itself: as root, in a private mount namespace with a /dev of its own, so that a build that
# replaces /dev/stdout or /dev/null harms nothing but that copy.
SANDBOX = """mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/1 /dev/stdout &&
ln -s /proc/self/fd/2 /dev/stderr && mknod -m 666 /dev/null c 1 3 || exit 99
"$@"; rc=$?
[ -L /dev/stdout ] || echo "/dev/stdout is no longer a link" >&2
[ -c /dev/null ] || echo "/dev/null is no longer a character device" >&2
exit $rc
"""
sandboxed = ROOT and subprocess.run(["unshare", "-m", "sh", "-c", SANDBOX, "sh", "true"]).returncode == 0


def run_with_dev(*args):
    if not sandboxed:
        p = run(*args)
        check(os.path.islink("/dev/stdout"), "/dev/stdout is no longer a link")
        check(stat.S_ISCHR(os.stat("/dev/null").st_mode), "/dev/null is no longer a character device")
        return p
    p = subprocess.run(["unshare", "-m", "sh", "-c", SANDBOX, "sh", CLI, *args], capture_output=True, text=True)
    check(p.returncode == 0, f"{' '.join(args)}: exit status {p.returncode}\n{p.stderr}")
    check("no longer" not in p.stderr, f"{' '.join(args)}: {p.stderr}")
    return p


p = run_with_dev(*LINE, "--out", "/dev/stdout")
check(p.stdout == expected_csv, f"/dev/stdout into a pipe gave {p.stdout!r}")
run_with_dev("fieldmap", "--nzr", "2", "--nrr", "2", "--bz", "/dev/null", "--bvect", "/dev/null")
check(os.path.getsize("Br.txt") > 0, "the Br file beside two /dev/null outputs")

# ---- links: through to a regular file's target; refused to anything else
fresh("links")
os.mkdir("real")
pathlib.Path("real/out.csv").write_text("old\n")
os.chmod("real/out.csv", 0o640)
if ROOT:
    os.chown("real/out.csv", 1234, 2345)
os.symlink("real/out.csv", "to-file")
run(*LINE, "--out", "to-file")
check(os.path.islink("to-file") and os.readlink("to-file") == "real/out.csv", "the link to a file was replaced")
check(pathlib.Path("real/out.csv").read_text() == expected_csv, "the link's target was not written")
st = os.stat("real/out.csv")
check(stat.S_IMODE(st.st_mode) == 0o640, f"the target's mode became {oct(st.st_mode)}")
if ROOT:
    check((st.st_uid, st.st_gid) == (1234, 2345), f"the target's owner became {st.st_uid}:{st.st_gid}")
check(sorted(os.listdir("real")) == ["out.csv"], f"files left beside the target: {os.listdir('real')}")
run(*SWEEP, "--out", "to-file")
check(os.path.islink("to-file") and pathlib.Path("real/out.csv").read_text() == expected_sweep,
      "the sweep through the link")
check(sorted(os.listdir("real")) == ["out.csv"] and stat.S_IMODE(os.stat("real/out.csv").st_mode) == 0o640,
      f"the sweep's partial file or mode: {os.listdir('real')}")

os.mkfifo("fifo")
refused_links = [("to-folder", "real", 'it is a symbolic link to a folder ("real")'),
                 ("to-fifo", "fifo", 'it is a symbolic link to a FIFO ("fifo")'),
                 ("to-nothing", "missing.csv", 'it is a symbolic link to "missing.csv", which does not exist')]
if stand_in_device("null"):
    refused_links.append(("to-device", "null", 'it is a symbolic link to a character device ("null")'))
for link, to, why in refused_links:
    os.symlink(to, link)
    p = run(*LINE, "--out", link, status=1)
    check(p.stderr.startswith(f"morvantm-cli: {link}: cannot be created: {why}"), f"{link}: {p.stderr}")
    check(os.path.islink(link) and os.readlink(link) == to, f"{link} was changed")
check(os.path.isdir("real") and stat.S_ISFIFO(os.lstat("fifo").st_mode) and not os.path.exists("missing.csv"),
      "a refused link's target was changed")
check(temporaries() == [] and temporaries("real") == [], "temporary files left by refused links")

# ---- an output that is an input, or another output of the run: refused before any work
fresh("clashes")
os.link("MagData1.txt", "hard.txt")
pathlib.Path("MagData1.csv").write_text(MAGNET)
clashes = [
    (["fieldmap", "--br", "MagData1.txt"], '--br "MagData1.txt" and the input --mag "MagData1.txt" are the same file'),
    (["fieldmap", "--bvect", "hard.txt"], '--bvect "hard.txt" and the input --mag "MagData1.txt" are the same file'),
    (["fieldmap", "--br", "o.txt", "--bz", "o.txt", "--bvect", "o.txt"], '--br "o.txt" and --bz "o.txt" are the same file'),
    (["fieldmap", "--br", "o.txt", "--page-ops", "./o.txt"], '--br "o.txt" and --page-ops "./o.txt" are the same file'),
    (["force", "--mag", "in.toml", "--moving", "2", "--out", "in.toml"], '--out "in.toml" and the input --mag "in.toml" are the same file'),
    ([*LINE, "--out", "./in.toml"], '--out "./in.toml" and the input --mag "in.toml" are the same file'),
    (["demag", "--mag", "in.toml", "--out", "in.toml"], '--out "in.toml" and the input --mag "in.toml" are the same file'),
    (["convert", "--mag", "MagData1.csv", "--out", "MagData1.csv"], '--out "MagData1.csv" and the input --mag "MagData1.csv" are the same file'),
    (["export-dxf", "--mag", "in.toml", "--out", "a.dxf", "--map", "a.dxf"], '--out "a.dxf" and --map "a.dxf" are the same file'),
]
for args, message in clashes:
    p = run(*args, status=1)
    check(p.stderr == f"morvantm-cli: {message}\n", f"{' '.join(args)}: {p.stderr}")
check(pathlib.Path("MagData1.txt").read_text() == MAGNET and pathlib.Path("in.toml").read_text() == DESIGN
      and pathlib.Path("MagData1.csv").read_text() == MAGNET, "an input was changed")
check(sorted(os.listdir(".")) == ["MagData1.csv", "MagData1.txt", "hard.txt", "in.toml"],
      f"files written by refused runs: {sorted(os.listdir('.'))}")


# ---- signals while a fieldmap computes: its temporary files go, the earlier files stay
def start_slow_map(folder):
    pathlib.Path(folder, "MagData1.txt").write_text(SLOW_MAGNET)
    pathlib.Path(folder, "Br.txt").write_text("earlier\n")
    # SIGHUP as a terminal's hang-up would find it, whatever this script was started with.
    proc = subprocess.Popen([CLI, "fieldmap", "--nzr", "2000", "--nrr", "2000"], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_DFL))
    while proc.poll() is None and len(temporaries(folder)) < 3:
        time.sleep(0.02)
    check(proc.poll() is None, "the slow map ended by itself")
    return proc


for sig, status in [(signal.SIGTERM, 143), (signal.SIGHUP, 129), (signal.SIGINT, 130)]:
    folder = fresh(f"signal-{sig.name}")
    proc = start_slow_map(folder)
    proc.send_signal(sig)
    try:
        _, err = proc.communicate(timeout=250)  # only so that a program that ignores it fails, not hangs
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    check(proc.returncode == status, f"{sig.name}: exit status {proc.returncode}, expected {status}")
    check(err.startswith("morvantm-cli: cancelled"), f"{sig.name}: {err}")
    check(temporaries() == [], f"{sig.name}: temporary files left: {temporaries()}")
    check(pathlib.Path("Br.txt").read_text() == "earlier\n", f"{sig.name}: the earlier Br.txt was changed")
    check(sorted(os.listdir(".")) == ["Br.txt", "MagData1.txt", "in.toml"], f"{sig.name}: {os.listdir('.')}")

# ---- a run killed outright leaves its temporary files; the next run into the folder removes them,
# and keeps those of live processes and of other hosts
folder = fresh("stale")
proc = start_slow_map(folder)
proc.kill()
proc.wait()
check(len(temporaries()) == 3, f"a killed run left {temporaries()}")
dead = subprocess.Popen(["true"])
dead.wait()
kept = [f".Bz.txt.{os.getpid()}-1f-2.tmp", f".Bz.txt.{dead.pid}-1f-2-0badcafe.tmp"]  # alive; another host
for name in kept + [f".Bz.txt.{dead.pid}-1f-3.tmp"]:
    pathlib.Path(name).write_text("partial")
pathlib.Path("MagData1.txt").write_text(MAGNET)
run("line", "--mag", "MagData1.txt", "--from", "0,1", "--to", "0,2", "--n", "3", "--out", "line.csv")
check(temporaries() == sorted(kept), f"after the next run: {temporaries()}")

# ---- the three map files go in place under the folder's lock, all together
folder = fresh("lock")
for name in ["Br.txt", "Bz.txt", "Bvect.txt"]:
    pathlib.Path(name).write_text("earlier\n")
lock = os.open(".morvantm.lock", os.O_RDWR | os.O_CREAT, 0o666)
fcntl.flock(lock, fcntl.LOCK_EX)
proc = subprocess.Popen([CLI, "fieldmap", "--nzr", "4", "--nrr", "4"], stdout=subprocess.DEVNULL,
                        stderr=subprocess.PIPE, text=True)


def waits_for_lock(pid):
    with open("/proc/locks") as f:
        return any("->" in line and f" {pid} " in line for line in f)


while proc.poll() is None and not waits_for_lock(proc.pid):
    time.sleep(0.02)
check(proc.poll() is None, "the map was put in place while the folder was locked")
check(all(pathlib.Path(n).read_text() == "earlier\n" for n in ["Br.txt", "Bz.txt", "Bvect.txt"]),
      "a file was replaced while the folder was locked")
os.unlink(".morvantm.lock")  # as a holder does: the waiter then takes the folder's new lock file
os.close(lock)
_, err = proc.communicate()
check(proc.returncode == 0, f"the locked map: exit status {proc.returncode}: {err}")
check(all(pathlib.Path(n).read_text() != "earlier\n" for n in ["Br.txt", "Bz.txt", "Bvect.txt"]),
      "the map was not written after the lock")
check(sorted(os.listdir(".")) == ["Br.txt", "Bvect.txt", "Bz.txt", "MagData1.txt", "in.toml"],
      f"left in the folder: {sorted(os.listdir('.'))}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("outputs: all checks passed")
