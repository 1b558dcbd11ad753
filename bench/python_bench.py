#!/usr/bin/env python3
"""Speed of the Python module's field against the C++ batch path, and against plain numpy.

Times morvantm.field over 10^6 points around the example magnet (exact solver) and the
evaluator's own batch over the same points on the same threads, timed in C++ (the module's
_batch_seconds): their ratio is what calling from Python costs (goal: at most 1.3). Then the same
closed form (each current sheet's field through the generalised complete elliptic integral,
Bulirsch's cel) written in plain numpy, for comparison, with its largest difference from the
module's values. Last, what a solved design saves: five calls of one point on the solved pot
magnet against one call of 1000 points (goal: at most 1.3), and the same calls on the design,
each of which meshes and solves its iron.

Run from a build: PYTHONPATH=build/normal/python /usr/bin/python3 bench/python_bench.py
"""
import argparse
import os
import pathlib
import time

import numpy as np

import morvantm

EXAMPLE = pathlib.Path(__file__).resolve().parents[1] / "examples" / "MagData1.txt"
POT = EXAMPLE.with_name("PotMagnet.toml")


def best_of(repeats, call):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def cel(kc, p, a, b, tolerance=1e-15):
    """Bulirsch's generalised complete elliptic integral, elementwise (p > 0)."""
    kc, p, a, b = np.broadcast_arrays(*(np.asarray(v, dtype=float) for v in (kc, p, a, b)))
    kc = np.abs(kc)
    p = np.sqrt(p)
    b = b / p
    a = a.copy()
    em = np.ones_like(kc)
    kc = kc.copy()
    f = a.copy()
    a = a + b / p
    g = kc / p
    b = 2 * (b + f * g)
    p = g + p
    g = em.copy()
    em = kc + em
    kk = kc.copy()
    for _ in range(60):
        kc = 2 * np.sqrt(kk)
        kk = kc * em
        f = a
        a = a + b / p
        g = kk / p
        b = 2 * (b + f * g)
        p = g + p
        g = em
        em = kc + em
        if np.all(np.abs(g - kc) <= g * tolerance):
            break
    return np.pi / 2 * (a * em + b) / (em * (em + p))


def sheet_field(radius, bottom, top, ni, r, z):
    """Br, Bz in gauss of a cylindrical current sheet carrying ni A/cm (lengths in cm)."""
    half = (top - bottom) / 2
    zc = z - (bottom + top) / 2
    b0 = 0.4 * ni  # mu0 K / pi in gauss
    gamma = (radius - r) / (radius + r)
    br = np.zeros_like(r)
    bz = np.zeros_like(r)
    for sign in (1, -1):
        zs = zc + sign * half
        d = np.sqrt(zs * zs + (r + radius) ** 2)
        k = np.sqrt((zs * zs + (radius - r) ** 2)) / d
        alpha, beta = radius / d, zs / d
        br += sign * b0 * alpha * cel(k, 1, 1, -1)
        bz += sign * b0 * radius / (radius + r) * beta * cel(k, gamma * gamma, 1, gamma)
    return br, bz


def numpy_field(design, r, z):
    """The field in gauss of a design of axially magnetised magnets, in plain numpy."""
    br = np.zeros_like(r)
    bz = np.zeros_like(r)
    for part in design.parts:
        ni = part["br"] * 1e4 / (0.4 * np.pi) * (1 if part["magnetisation"] == "+z" else -1)
        for radius, k in ((part["r"][1], ni), (part["r"][0], -ni)):
            if radius > 0:
                dr, dz = sheet_field(radius, *part["z"], k, r, z)
                br += dr
                bz += dz
    return br, bz


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    design = morvantm.Design.load(str(EXAMPLE))
    rng = np.random.default_rng(2026)
    r = rng.uniform(0, 30, args.points)
    z = rng.uniform(-30, 30, args.points)
    n = args.points
    print(f"{n} points around {EXAMPLE.name}, exact solver, {os.cpu_count()} cores, best of {args.repeats}")
    print(f"{'':28}{'seconds':>10}{'points/s':>14}")
    for threads in (1, 0):
        label = "1 thread" if threads == 1 else "all cores"
        python = best_of(args.repeats, lambda: morvantm.field(design, r, z, threads=threads))
        batch = min(morvantm._batch_seconds(design, r, z, threads=threads) for _ in range(args.repeats))
        print(f"{'morvantm.field, ' + label:28}{python:10.4f}{n / python:14.3e}")
        print(f"{'C++ batch, ' + label:28}{batch:10.4f}{n / batch:14.3e}")
        print(f"{'  ratio':28}{python / batch:10.3f}")
    plain = best_of(max(1, args.repeats // 2), lambda: numpy_field(design, r, z))
    print(f"{'plain numpy closed form':28}{plain:10.4f}{n / plain:14.3e}")
    br, bz = numpy_field(design, r, z)
    ours = morvantm.field(design, r, z, b_unit="G")
    scale = np.maximum(np.hypot(ours[:, 0], ours[:, 1]), 1e-300)
    worst = np.max(np.hypot(br - ours[:, 0], bz - ours[:, 1]) / scale)
    print(f"largest difference of the numpy values, relative to |B|: {worst:.1e}")

    pot = morvantm.Design.load(str(POT))
    start = time.perf_counter()
    solved = morvantm.solve(pot)
    solve = time.perf_counter() - start
    line_r, line_z = np.linspace(0, 20, 1000), np.full(1000, 10.0)
    many = best_of(args.repeats, lambda: solved.field(line_r, line_z))
    single = best_of(args.repeats, lambda: [solved.field(5.0, 10.0 + k) for k in range(5)])
    fresh = best_of(1, lambda: [morvantm.field(pot, 5.0, 10.0 + k) for k in range(5)])
    print(f"{POT.name}: solve {solve:.3f} s; on the solved design 5 calls of 1 point {single * 1e3:.3f} ms, "
          f"1 call of 1000 points {many * 1e3:.3f} ms, ratio {single / many:.3f}; "
          f"5 calls of 1 point on the design (each solving) {fresh:.2f} s")


if __name__ == "__main__":
    main()
