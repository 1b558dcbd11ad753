# The study commands against the single commands: a sweep's rows are the force and field
# commands' numbers to the last digit; the shards' files put end to end and a resumed sweep are
# the whole sweep's file; optimise writes the best design with its expressions; tolerance its
# statistics and histograms; --set and its refusals. Run: StudyCase.py CLI WORK_DIR.
import csv
import io
import os
import pathlib
import shutil
import subprocess
import sys

CLI, WORK = sys.argv[1], pathlib.Path(sys.argv[2])
shutil.rmtree(WORK, ignore_errors=True)
WORK.mkdir(parents=True)
os.chdir(WORK)
pathlib.Path("two.toml").write_text("""unit = "mm"

[parameters]
gap = 2
height = 5

[[magnet]]
r = [0, 10]
z = [0, "height"]
material = "N42"
magnetisation = "+z"

[[magnet]]
r = [0, 10]
z = ["height + gap", "2 * height + gap"]   # the upper magnet sits a gap above the lower
material = "N42"
magnetisation = "-z"
""")
failures = []


def run(*args, status=0):
    p = subprocess.run([CLI, *args], capture_output=True, text=True)
    if p.returncode != status:
        failures.append(f"{' '.join(args)}: exit {p.returncode}, expected {status}\n{p.stderr}")
    return p


def check(ok, what):
    if not ok:
        failures.append(what)


SWEEP = ["sweep", "--mag", "two.toml", "--vary", "gap=-1:3:4", "--vary", "height=2,4", "--output", "force",
         "--output", "Bz@0,-1", "--output", "mass", "--moving", "2"]
full = run(*SWEEP, "--out", "full.csv")
text = pathlib.Path("full.csv").read_text()
rows = list(csv.reader(io.StringIO(text)))
check(rows[0] == ["gap", "height", "force [N]", "Bz@0,-1 [T]", "mass [g]"], f"header {rows[0]}")
check(len(rows) == 11, f"{len(rows) - 1} rows")
check(not pathlib.Path("full.csv.partial").exists(), "the partial file stays")
for row in rows[1:]:
    gap, height = row[0], row[1]
    if float(gap) < 0:  # the magnets overlap: refused, its outputs nan
        check(row[2:4] == ["nan", "nan"], f"overlapping design {row}")
        continue
    sets = ["--set", f"gap={gap}", "--set", f"height={height}"]
    force = run("force", "--mag", "two.toml", "--moving", "2", *sets).stdout.splitlines()[1].split(",")[1]
    field = run("field", "--mag", "two.toml", "--r", "0", "--z", "-1", "--b-unit", "T", *sets).stdout.split()
    check(float(row[2]) == float(force), f"force at {gap},{height}: sweep {row[2]}, force {force}")
    check(float(row[3]) == float(field[1]), f"Bz at {gap},{height}: sweep {row[3]}, field {field[1]}")

# Shards: their files end to end are the whole file.
parts = ""
for i in (1, 2, 3):
    run(*SWEEP, "--shard", f"{i}/3", "--out", f"shard{i}.csv", "--threads", "2")
    parts += pathlib.Path(f"shard{i}.csv").read_text()
check(parts == text, "the shards' files end to end differ from the whole sweep's")

# Resume: a partial file of three rows and a cut one goes on to the whole file.
lines = text.splitlines(keepends=True)
pathlib.Path("resumed.csv.partial").write_text("".join(lines[:4]) + lines[4][:5])
run(*SWEEP, "--out", "resumed.csv", "--resume")
check(pathlib.Path("resumed.csv").read_text() == text, "the resumed sweep differs from the whole one")
pathlib.Path("other.csv.partial").write_text("a,b\n")
p = run(*SWEEP, "--out", "other.csv", "--resume", status=1)
check("is not this sweep's" in p.stderr, f"resume of another file: {p.stderr}")

# A Latin hypercube: the same seed, the same file.
lhs = ["sweep", "--mag", "two.toml", "--vary", "gap=0.5..3", "--vary", "height=2..6", "--samples", "20",
       "--output", "force", "--moving", "2", "--seed", "4"]
check(run(*lhs).stdout == run(*lhs, "--threads", "1").stdout, "samples differ between runs")

# Optimise: the best design keeps its expressions and comments, with the optimum's parameters.
p = run("optimise", "--mag", "two.toml", "--maximise", "force", "--moving", "2", "--subject-to", "mass <= 20",
        "--vary", "height=1..10", "--best", "best.toml", "--out", "history.csv")
best = pathlib.Path("best.toml").read_text()
check("z = [\"height + gap\", \"2 * height + gap\"]   # the upper magnet" in best, f"best design:\n{best}")
check(p.stdout.startswith("optimise: stopped on "), f"optimise said: {p.stdout}")
height = float(next(l for l in best.splitlines() if l.startswith("height = ")).split("=")[1])
# The force grows with the height; mass = 2 pi 100 h 7.5e-3 g <= 20 g binds at h = 20 / (1.5 pi).
check(abs(height - 20 / (1.5 * 3.141592653589793)) < 1e-5, f"optimum height {height}")
check(pathlib.Path("history.csv").read_text().startswith("evaluation,height,force [N],mass [g]\n"), "history header")

# Tolerance: statistics and a histogram per output.
p = run("tolerance", "--mag", "two.toml", "--spread", "height=normal:0.05", "--spread", "br=uniform:0.01",
        "--output", "force", "--output", "mass", "--moving", "2", "--samples", "200", "--histogram", "hist")
check(p.stdout.startswith("output,unit,nominal,mean,std,p1,p99,min,max,n\nforce,N,"), f"tolerance: {p.stdout}")
for name in ("hist-force.png", "hist-mass.png"):
    check(pathlib.Path(name).read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", f"{name} is no PNG")

# --set and its refusals.
p = run("field", "--mag", "two.toml", "--r", "0", "--z", "-1", "--set", "depth=1", status=1)
check("no parameter \"depth\" to set (parameters: gap, height)" in p.stderr, p.stderr)
p = run("field", "--mag", "two.toml", "--r", "0", "--z", "-1", "--set", "gap", status=1)
check("--set: expected name=value, found \"gap\"" in p.stderr, p.stderr)
p = run("sweep", "--mag", "two.toml", "--vary", "depth=1,2", "--output", "mass", status=1)
check("--vary: no parameter \"depth\" in two.toml (parameters: gap, height)" in p.stderr, p.stderr)
existing = pathlib.Path("keep.csv")
existing.write_text("earlier\n")
run("sweep", "--mag", "two.toml", "--vary", "gap=1,2", "--output", "force", "--out", "keep.csv", status=1)
check(existing.read_text() == "earlier\n", "a refused sweep touched its output file")

# Ctrl-C keeps the rows done in FILE.partial, FILE as it was; --resume finishes the sweep.
import signal
import time
big = ["sweep", "--mag", "two.toml", "--vary", "gap=0.5:5:199", "--vary", "height=1:10:199", "--output", "force",
       "--moving", "2", "--threads", "2", "--out", "big.csv"]
pathlib.Path("big.csv").write_text("earlier\n")
proc = subprocess.Popen([CLI, *big], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
deadline = time.monotonic() + 120
while time.monotonic() < deadline and proc.poll() is None:
    partial = pathlib.Path("big.csv.partial")
    if partial.exists() and partial.stat().st_size > 20000:
        break
    time.sleep(0.01)
proc.send_signal(signal.SIGINT)
out, err = proc.communicate()
check(proc.returncode == 130, f"interrupted sweep: exit {proc.returncode}, {err}")
check("--resume continues the sweep" in err, f"interrupted sweep said: {err}")
check(pathlib.Path("big.csv").read_text() == "earlier\n", "the interrupted sweep changed its file")
kept = pathlib.Path("big.csv.partial").read_text()
check(kept.endswith("\n") and kept.count("\n") > 100, "the partial file holds no whole rows")
run(*big, "--resume")
resumed = pathlib.Path("big.csv").read_text()
check(resumed.startswith(kept) and resumed.count("\n") == 40001, f"resumed: {resumed.count(chr(10))} lines")
whole = run(*big[:-2]).stdout
check(resumed == whole, "the resumed sweep differs from a whole one")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("study commands: all checks passed")
