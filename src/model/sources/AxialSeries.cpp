#include "model/sources/AxialSeries.h"

#include "model/exact/ExactLanes.h"
#include "model/sources/Quadrature.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sources {
namespace {

constexpr double kMu0 = 0.4 * std::numbers::pi;

// The series serves points from 1.25 radii of the sphere on (q <= 0.8), where it keeps 1e-14 of
// the field and of the gradient; at 1.1 the gradient would lose three digits more.
constexpr double kSwitch = 1.25;
constexpr int kMaxOrder = kSeriesMaxOrder;
// Gauss-Legendre nodes over the radius: exact for the coefficients' polynomials up to kMaxOrder.
constexpr int kNodes = kMaxOrder / 2 + 3;
// A sum stops once the bound of its rest is below this fraction of its value.
constexpr double kRest = 0x1p-55;

constexpr double kLargest = 1e100, kSmallest = 1e-100;

// Adds the coefficients of a loop of current I, radius a at height t above the centre, scaled by
// the sphere's radius.
void AddLoop(std::vector<double>& c, double Rs, double a, double t, double I)
{
    const double R = std::hypot(a, t);
    if (R == 0)
        return;
    const double x = t / R, u = R / Rs;
    double g = 0.5 * kMu0 * I * (a / Rs) * (a / Rs) / Rs;  // times u^(l-1)
    // P'_l from P'_1 = 1, P'_2 = 3x: P'_(n+1) = ((2n+1) x P'_n - (n+1) P'_(n-1)) / n.
    double d0 = 0, d1 = 1;
    for (int l = 1; l < static_cast<int>(c.size()); ++l) {
        c[static_cast<std::size_t>(l)] += g * d1;
        const double d2 = ((2.0 * l + 1) * x * d1 - (l + 1.0) * d0) / l;
        d0 = d1, d1 = d2;
        g *= u;
    }
}

// Adds the coefficients of a sheet of radius a, current K per length, from -w to w about the
// centre.
void AddCentredSheet(std::vector<double>& c, double Rs, double a, double w, double K)
{
    const double R = std::hypot(a, w);
    if (R == 0)
        return;
    const double x = w / R, u = R / Rs;
    // C_l / Rs^(l+2) = mu0 K (a/Rs)^2 u^l P'_(l+1)(x) / (l+2): g holds all but the last two.
    double g = kMu0 * K * (a / Rs) * (a / Rs) * u;
    double d0 = 0, d1 = 1;  // P'_(n-1), P'_n from n = 1
    for (int n = 1; n < static_cast<int>(c.size()); ++n) {
        const double d2 = ((2.0 * n + 1) * x * d1 - (n + 1.0) * d0) / n;  // P'_(n+1)
        if (n % 2 == 1)
            c[static_cast<std::size_t>(n)] += g * d2 / (n + 2.0);
        d0 = d1, d1 = d2;
        g *= u;
    }
}

bool Moderate(double v) { return std::abs(v) <= kLargest; }

}  // namespace

AxialSeries MakeAxialSeries(const std::vector<DiscSheet>& discs, const std::vector<Winding>& windings,
                            const std::vector<ConeSheet>& cones)
{
    AxialSeries s;
    double zlo = std::numeric_limits<double>::infinity(), zhi = -zlo;
    bool any = false;
    for (const DiscSheet& d : discs) {
        if (!(d.A2 > d.A1) || d.K == 0)
            continue;
        if (!Moderate(d.A1) || !Moderate(d.A2) || !Moderate(d.Z) || !std::isfinite(d.K))
            return s;
        zlo = std::min(zlo, d.Z), zhi = std::max(zhi, d.Z), any = true;
    }
    for (const Winding& w : windings) {
        if (w.R2 < w.R1 || w.Z2 < w.Z1 || w.NI == 0 || (w.R2 <= 0 && w.Z1 == w.Z2))
            continue;
        if (!Moderate(w.R1) || !Moderate(w.R2) || !Moderate(w.Z1) || !Moderate(w.Z2) || !std::isfinite(w.NI))
            return s;
        zlo = std::min(zlo, w.Z1), zhi = std::max(zhi, w.Z2), any = true;
    }
    for (const ConeSheet& k : cones) {
        if (k.K == 0 || (k.R1 == k.R2 && k.Z1 == k.Z2))
            continue;
        if (!Moderate(k.R1) || !Moderate(k.R2) || !Moderate(k.Z1) || !Moderate(k.Z2) || !std::isfinite(k.K))
            return s;
        zlo = std::min({zlo, k.Z1, k.Z2}), zhi = std::max({zhi, k.Z1, k.Z2}), any = true;
    }
    if (!any)
        return s;
    s.Zc = 0.5 * zlo + 0.5 * zhi;
    const double half = 0.5 * zhi - 0.5 * zlo;
    double outer = 0;
    for (const DiscSheet& d : discs)
        if (d.A2 > d.A1 && d.K != 0)
            outer = std::max(outer, d.A2);
    for (const Winding& w : windings)
        if (w.NI != 0)
            outer = std::max(outer, w.R2);
    for (const ConeSheet& k : cones)
        if (k.K != 0)
            outer = std::max({outer, k.R1, k.R2});
    s.Rs = std::hypot(outer, half);
    if (!(s.Rs >= kSmallest) || !(s.Rs <= kLargest))
        return s;

    std::vector<double> gx, gw;
    GaussLegendre(kNodes, gx, gw);
    std::vector<double> c(kMaxOrder + 3, 0.0);
    for (const DiscSheet& d : discs) {
        if (!(d.A2 > d.A1) || d.K == 0)
            continue;
        const double mid = 0.5 * d.A1 + 0.5 * d.A2, h = 0.5 * d.A2 - 0.5 * d.A1;
        for (std::size_t i = 0; i < gx.size(); ++i)
            AddLoop(c, s.Rs, mid + h * gx[i], d.Z - s.Zc, d.K * h * gw[i]);
    }
    for (const Winding& w : windings) {
        if (w.R2 < w.R1 || w.Z2 < w.Z1 || w.NI == 0)
            continue;
        const double wc = 0.5 * w.Z1 + 0.5 * w.Z2, wh = 0.5 * w.Z2 - 0.5 * w.Z1;
        const double mid = 0.5 * w.R1 + 0.5 * w.R2, h = 0.5 * w.R2 - 0.5 * w.R1;
        if (std::abs(wc - s.Zc) > 1e-15 * s.Rs && h == 0 && wh > 0) {
            // A sheet off the centre (a polygon magnet's side): its loops along the height.
            for (std::size_t i = 0; i < gx.size(); ++i)
                AddLoop(c, s.Rs, w.R1, wc + wh * gx[i] - s.Zc, w.NI / 2 * gw[i]);
            continue;
        }
        if (std::abs(wc - s.Zc) > 1e-15 * s.Rs)
            return s;
        if (wh == 0) {
            const double K = h == 0 ? w.NI : w.NI / (2 * h);
            if (h == 0)
                AddLoop(c, s.Rs, w.R1, 0, K);
            else
                for (std::size_t i = 0; i < gx.size(); ++i)
                    AddLoop(c, s.Rs, mid + h * gx[i], 0, K * h * gw[i]);
            continue;
        }
        const double K = h == 0 ? w.NI / (2 * wh) : w.NI / (2 * h * 2 * wh);
        if (h == 0)
            AddCentredSheet(c, s.Rs, w.R1, wh, K);
        else
            for (std::size_t i = 0; i < gx.size(); ++i)
                AddCentredSheet(c, s.Rs, mid + h * gx[i], wh, K * h * gw[i]);
    }
    for (const ConeSheet& k : cones) {
        const double L = std::hypot(k.R2 - k.R1, k.Z2 - k.Z1);
        if (k.K == 0 || L == 0)
            continue;
        for (std::size_t i = 0; i < gx.size(); ++i) {
            const double t = 0.5 + 0.5 * gx[i];
            AddLoop(c, s.Rs, k.R1 + t * (k.R2 - k.R1), k.Z1 + t * (k.Z2 - k.Z1) - s.Zc, k.K * L * 0.5 * gw[i]);
        }
    }
    c.resize(kMaxOrder + 1);
    s.order = kMaxOrder;
    // A symmetric set of currents has only odd orders (symmetric about the centre) or only even
    // ones (antisymmetric); the others are rounding of the rule, well below 1e-14 of the largest.
    double odd = 0, even = 0;
    for (int l = 1; l <= kMaxOrder; ++l)
        (l % 2 == 1 ? odd : even) = std::max(l % 2 == 1 ? odd : even, std::abs(c[static_cast<std::size_t>(l)]));
    if (even <= 1e-14 * odd)
        s.parity = 1;
    else if (odd <= 1e-14 * even)
        s.parity = 2;
    if (s.parity != 0)
        for (int l = s.parity == 1 ? 2 : 1; l <= kMaxOrder; l += 2)
            c[static_cast<std::size_t>(l)] = 0;
    s.c = c;
    s.cr.assign(c.size(), 0), s.cp.assign(c.size(), 0), s.cg.assign(c.size(), 0);
    s.bound.assign(c.size() + 1, 0), s.fieldBound.assign(c.size() + 1, 0);
    for (int l = 1; l <= kMaxOrder; ++l) {
        const auto i = static_cast<std::size_t>(l);
        s.cr[i] = c[i] / (l + 1.0);
        s.cp[i] = c[i] / (l * (l + 1.0));
        s.cg[i] = -(l + 2.0) * c[i];
    }
    for (int l = kMaxOrder; l >= 1; --l) {
        const auto i = static_cast<std::size_t>(l);
        s.bound[i] = std::max(s.bound[i + 1], std::abs(c[i]) * (l + 2.0) * (l + 3.0) / 2);
        s.fieldBound[i] = std::max(s.fieldBound[i + 1], std::abs(c[i]) * (l + 2.0) / 2);
    }
    for (double v : c)
        if (!std::isfinite(v))
            return s;
    s.switchR2 = kSwitch * kSwitch * s.Rs * s.Rs;
    s.usable = true;
    return s;
}

bool InSeriesZone(const AxialSeries& s, double rho, double z)
{
    if (!s.usable || !(rho <= kLargest) || !(std::abs(z) <= kLargest))
        return false;
    const double Z = z - s.Zc;
    return rho * rho + Z * Z >= s.switchR2;
}

SourceValue SeriesField(const AxialSeries& s, double r, double z, bool withPsi)
{
    const double rho = std::abs(r);
    SourceValue v;
    axialseries::Field<ScalarLanes>(s, rho, z, v.Br, v.Bz);
    if (r < 0)
        v.Br = -v.Br;
    if (!withPsi)
        return v;
    const double Z = z - s.Zc;
    const double rr = std::sqrt(rho * rho + Z * Z);
    const double q = s.Rs / rr, x = Z / rr, sn = rho / rr;
    const double rest = q / (1 - q);
    // P_l and P'_l from l = 1.
    double p0 = 1, p1 = x, d0 = 0, d1 = 1;
    double ql = q;  // q^l
    double sp = 0;
    for (int l = 1; l <= s.order; ++l) {
        const auto i = static_cast<std::size_t>(l);
        sp += s.cp[i] * ql * d1;
        if (s.bound[i + 1] * ql * rest <= kRest * std::abs(sp))
            break;
        const double p2 = axialseries::kRecurrence.A[l] * (x * p1) - axialseries::kRecurrence.B[l] * p0;
        const double d2 = d0 + (2.0 * l + 1) * p1;
        p0 = p1, p1 = p2, d0 = d1, d1 = d2;
        ql *= q;
    }
    v.Psi = (s.Rs * sn) * (s.Rs * sn) * sp;
    return v;
}

SourceGradient SeriesGradient(const AxialSeries& s, double r, double z)
{
    const double rho = std::abs(r);
    const double Z = z - s.Zc;
    const double rr = std::sqrt(rho * rho + Z * Z);
    const double q = s.Rs / rr, x = Z / rr, sn = rho / rr;
    const double rest = q / (1 - q);
    // P_(l+1), P_(l+2) and their derivatives, from l = 1.
    double p1 = 1.5 * x * x - 0.5, p2 = 2.5 * x * x * x - 1.5 * x, d1 = 3 * x, d2 = 7.5 * x * x - 1.5;
    double qg = q * q * q * q;  // q^(l+3)
    double gzz = 0, grz = 0, brr = 0;
    for (int l = 1; l <= s.order; ++l) {
        const auto i = static_cast<std::size_t>(l);
        gzz += s.cg[i] * qg * p2;
        grz -= s.c[i] * qg * d2;
        brr += s.cr[i] * qg * d1;
        if (s.bound[i + 1] * qg * rest <= kRest * (std::abs(gzz) + sn * std::abs(grz) + std::abs(brr)))
            break;
        const double p3 = axialseries::kRecurrence.A[l + 2] * (x * p2) - axialseries::kRecurrence.B[l + 2] * p1;
        const double d3 = d1 + (2.0 * l + 5) * p2;
        p1 = p2, p2 = p3, d1 = d2, d2 = d3;
        qg *= q;
    }
    SourceGradient g;
    g.dBz_dz = gzz / s.Rs;
    g.dBr_dz = sn * grz / s.Rs;
    g.dBz_dr = g.dBr_dz;
    g.dBr_dr = -brr / s.Rs - g.dBz_dz;
    if (r < 0) {
        g.dBr_dz = -g.dBr_dz;
        g.dBz_dr = -g.dBz_dr;
    }
    return g;
}

}  // namespace sources
