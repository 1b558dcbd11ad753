#!/usr/bin/python3
"""Reference values of the coils' inductances, in SI, written once to
tests/data/analysis/inductance-reference.txt and read by CoilInductanceTest.

  loop   a b d M           two coaxial loops, Maxwell's closed form at 30 digits:
                           M = mu0 sqrt(ab) [(2/k - k) K(k) - (2/k) E(k)], k^2 = 4ab / ((a+b)^2 + d^2)
  nagaoka a l N L          a thin solenoid: mu0 N^2 pi a^2 / l K_N with Nagaoka's coefficient in closed
                           form, K_N = 4 / (3 pi k') [(k'^2 / k^2)(K - E) + E - k], k^2 = 4a^2 / (4a^2 + l^2),
                           checked here against the double integral of the loops' mutual over its length
  thick  r0 r1 z0 z1 N  s0 s1 t0 t1 M  two windings (rectangles r x z, N turns each), self when equal:
                           the z integrals in closed form (the loops' mutual integrated twice along z is
                           mu0 a^2 b^2 integral_0^pi sin^2 phi sqrt(dz^2 + c^2) / c^2 dphi,
                           c^2 = a^2 + b^2 - 2ab cos phi), the radii and phi by tanh-sinh at 20 digits.
Run: /usr/bin/python3 tests/analysis/make_inductance_reference.py (a few minutes).
"""
import mpmath as mp
import os
import sys

mp.mp.dps = 30
MU0 = 4e-7 * mp.pi


def loop(a, b, d):
    a, b, d = mp.mpf(a), mp.mpf(b), mp.mpf(d)
    m = 4 * a * b / ((a + b) ** 2 + d ** 2)
    if m >= 1:
        return mp.mpf(0)  # a node on the loop itself, of weight far below the digits kept
    k = mp.sqrt(m)
    return MU0 * mp.sqrt(a * b) * ((2 / k - k) * mp.ellipk(m) - (2 / k) * mp.ellipe(m))


def nagaoka(a, l, n):
    a, l = mp.mpf(a), mp.mpf(l)
    m = 4 * a * a / (4 * a * a + l * l)
    k, kp = mp.sqrt(m), mp.sqrt(1 - m)
    K, E = mp.ellipk(m), mp.ellipe(m)
    kn = 4 / (3 * mp.pi * kp) * ((kp ** 2 / m) * (K - E) + E - k)
    value = MU0 * n * n * mp.pi * a * a / l * kn
    # The same from the loops: (N / l)^2 * 2 * integral_0^l (l - u) M(a, a, u) du.
    direct = (mp.mpf(n) / l) ** 2 * 2 * mp.quad(lambda u: (l - u) * loop(a, a, u), [0, l / 16, l / 4, l])
    assert abs(direct / value - 1) < mp.mpf(10) ** -15, (value, direct)
    return value


def min_square_mean(a0, a1, b0, b1):
    # The mean of min(a, b)^2 over the rectangle (or along a side of zero width).
    def inner(a):
        if b1 == b0:
            return min(a, b0) ** 2
        lo, hi = b0, b1
        cut = min(max(a, lo), hi)
        return ((cut ** 3 - lo ** 3) / 3 + a * a * (hi - cut)) / (hi - lo)
    if a1 == a0:
        return inner(a0)
    pts = sorted({a0, a1} | {x for x in (b0, b1) if a0 < x < a1})
    return mp.quad(inner, pts) / (a1 - a0)


def thick(p, q):
    mp.mp.dps = 20
    (r0, r1, z0, z1, n1), (s0, s1, t0, t1, n2) = [[mp.mpf(x) for x in c] for c in (p, q)]
    deltas = {}
    for d, sign in ((z1 - t0, 1), (z0 - t0, -1), (z1 - t1, -1), (z0 - t1, 1)):
        deltas[abs(d)] = deltas.get(abs(d), 0) + sign
    groups = [(d, w) for d, w in deltas.items() if w != 0]
    first = mp.pi / 2 * sum(w * d for d, w in groups) * min_square_mean(r0, r1, s0, s1)

    def phi_integral(a, b):
        def f(phi):
            c2 = (a - b) ** 2 + 4 * a * b * mp.sin(phi / 2) ** 2
            return mp.sin(phi) ** 2 * sum(w / (mp.sqrt(d * d + c2) + d) for d, w in groups)
        t = abs(a - b) / mp.sqrt(a * b)
        pts = [mp.mpf(0)]
        while t > 0 and t < 1:
            pts.append(t)
            t *= 8
        pts.append(mp.pi)
        return a * a * b * b * mp.quad(f, pts)

    same = (r0, r1) == (s0, s1)
    if same and r1 > r0:
        # Symmetric in a and b: twice the triangle b < a, its singular edge b = a at an end.
        second = 2 * mp.quad(lambda a: mp.quad(lambda b: phi_integral(a, b), [r0, a]), [r0, r1]) / (r1 - r0) ** 2
    elif same:
        second = phi_integral(r0, r0)
    else:
        second = mp.quad(lambda a: mp.quad(lambda b: phi_integral(a, b), [s0, s1]), [r0, r1]) / ((r1 - r0) * (s1 - s0))
    value = MU0 * n1 * n2 / ((z1 - z0) * (t1 - t0)) * (first + second)
    mp.mp.dps = 30
    return value


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "data", "analysis", "inductance-reference.txt")
    lines = ["# Inductances in SI (m, H): tests/analysis/make_inductance_reference.py"]
    for a, b, d in [(1, 1, 0.5), (0.1, 0.2, 0.05), (1, 1.001, 0.0005), (0.01, 0.02, 1), (0.5, 2, 0),
                    (0.03, 0.03, 0.001), (2, 0.3, 3)]:
        lines.append("loop %r %r %r %s" % (a, b, d, mp.nstr(loop(a, b, d), 25)))
    for a, l, n in [(0.01, 0.1, 100), (0.02, 0.02, 50), (0.05, 0.005, 10), (0.001, 1, 1000)]:
        lines.append("nagaoka %r %r %r %s" % (a, l, n, mp.nstr(nagaoka(a, l, n), 25)))
    cases = [((0.01, 0.02, 0, 0.01, 100), (0.01, 0.02, 0, 0.01, 100)),           # thick self, square
             ((0.005, 0.006, -0.01, 0.01, 200), (0.005, 0.006, -0.01, 0.01, 200)),  # long, thin wall
             ((0.01, 0.02, 0, 0.01, 100), (0.015, 0.03, 0.02, 0.03, 50)),       # apart along z
             ((0.01, 0.02, 0, 0.01, 100), (0.02, 0.025, 0, 0.01, 40))]          # side by side, touching
    for p, q in cases:
        value = thick(p, q)
        lines.append("thick " + " ".join("%r" % x for x in p + q) + " " + mp.nstr(value, 18))
        print(lines[-1], file=sys.stderr)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
