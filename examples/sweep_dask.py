#!/usr/bin/env python3
"""A design sweep on a dask.distributed cluster: a magnetic spring of two ring magnets facing
each other (magnetised against each other, so they repel), its magnet height against the gap,
giving the axial force on the upper ring and its axial stiffness.

Each design is built here, pickled (through its design-file text) to a worker, and computed
there; the work per design is independent, so the sweep's throughput grows with the workers.

    sweep_dask.py                              a LocalCluster of --workers processes
    sweep_dask.py --scheduler tcp://host:8786  a running cluster's scheduler

Writes the table as CSV (height_mm,gap_mm,fz_N,kz_N_per_mm) and a plot of force and stiffness
against gap per height.
"""
import argparse
import csv
import itertools
import time

import numpy as np

import morvantm

INNER, OUTER = 5.0, 10.0  # mm, both rings


def spring(height, gap):
    """The lower ring from z = -height to 0, the upper one from gap to gap + height (mm)."""
    design = morvantm.Design(unit="mm")
    design.add_magnet(r=(INNER, OUTER), z=(-height, 0.0), material="N42", name="fixed")
    design.add_magnet(r=(INNER, OUTER), z=(gap, gap + height), material="N42", magnetisation="-z", name="moving")
    return design


def axial_force(design):
    """(Fz, kz): the force in N along +z on the part named "moving" from the others, and the axial
    stiffness -dFz/dz in N/mm from the field's gradient: a pure function."""
    fz, kz = morvantm.force(design, "moving", 0.0, stiffness=True, threads=1)
    return float(fz), float(kz)


def grid(heights, gaps):
    return list(itertools.product(heights, gaps))


def run_serial(heights, gaps):
    return [axial_force(spring(h, g)) for h, g in grid(heights, gaps)]


def forces_of(designs):
    return [axial_force(d) for d in designs]


def run_on(client, heights, gaps, per_task=None):
    """The forces in grid order. A design takes about a millisecond, so designs go to the workers
    in batches (by default eight per worker) that outweigh a task's own cost."""
    designs = [spring(h, g) for h, g in grid(heights, gaps)]
    if per_task is None:
        workers = max(1, len(client.scheduler_info()["workers"]))
        per_task = max(1, -(-len(designs) // (8 * workers)))
    batches = [designs[i:i + per_task] for i in range(0, len(designs), per_task)]
    return [f for batch in client.gather(client.map(forces_of, batches, pure=False)) for f in batch]


def write_csv(path, heights, gaps, forces):
    with open(path, "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["height_mm", "gap_mm", "fz_N", "kz_N_per_mm"])
        for (h, g), (fz, kz) in zip(grid(heights, gaps), forces):
            out.writerow([repr(h), repr(g), repr(fz), repr(kz)])


def write_plot(path, heights, gaps, forces):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    table = np.array(forces).reshape(len(heights), len(gaps), 2)
    fig, (left, right) = plt.subplots(1, 2, figsize=(10.4, 4.2), dpi=100)
    shown = heights if len(heights) <= 8 else heights[:: int(np.ceil(len(heights) / 8))]
    for h in shown:
        row = table[list(heights).index(h)]
        left.plot(gaps, row[:, 0], label=f"{h:.3g} mm")
        # A repelling spring gets stiffer as the gap closes: -dFz/dz of the upper ring is positive.
        right.plot(gaps, row[:, 1], label=f"{h:.3g} mm")
    for ax, what in ((left, "repulsion Fz on the upper ring (N)"), (right, "axial stiffness kz = -dFz/dz (N/mm)")):
        ax.set_xlabel("gap (mm)")
        ax.set_ylabel(what)
        ax.set_yscale("log")
    left.legend(title="magnet height", fontsize="small")
    fig.suptitle(f"Two N42 rings, {INNER:g} to {OUTER:g} mm, facing each other")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", help="address of a running scheduler (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the LocalCluster")
    parser.add_argument("--heights", type=int, default=20, help="magnet heights from 1 to 20 mm")
    parser.add_argument("--gaps", type=int, default=15, help="gaps from 0.5 to 15 mm")
    parser.add_argument("--csv", default="sweep.csv")
    parser.add_argument("--plot", default="sweep.png")
    args = parser.parse_args(argv)

    from dask.distributed import Client, LocalCluster

    heights = list(np.linspace(1.0, 20.0, args.heights))
    gaps = list(np.linspace(0.5, 15.0, args.gaps))
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        client.wait_for_workers(1)
        # One small task first, so that the timing below is the sweep's, not the workers' start.
        client.submit(axial_force, spring(1.0, 1.0), pure=False).result()
        start = time.perf_counter()
        forces = run_on(client, heights, gaps)
        seconds = time.perf_counter() - start
        workers = len(client.scheduler_info()["workers"])
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    write_csv(args.csv, heights, gaps, forces)
    write_plot(args.plot, heights, gaps, forces)
    print(f"{len(forces)} designs on {workers} workers in {seconds:.2f} s; wrote {args.csv} and {args.plot}")
    return forces


if __name__ == "__main__":
    main()
