// The new kinds of part through the field sources: closed forms on the axis, the dipole limit,
// the winding as a sum of thin solenoids, the gradient against differences of the field and
// div B = curl B = 0, the coil's unit scaling and the slices' refusal; the winding's sheets and the
// disc's loops side by side against one at a time.

#include "model/data/Design.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/exact/ExactSolver.h"
#include "model/field/FieldEvaluator.h"
#include "model/sources/SourceFields.h"
#include "model/sources/DiscLoops.h"
#include "model/sources/LoopField.h"
#include "model/sources/WindingSheets.h"

#include "SimdTestName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace sources;

namespace {

constexpr double kMu0 = 0.4 * std::numbers::pi;  // gauss cm / A

// Bz on the axis of a winding of current density J: (mu0 J / 2) [u ln((r2 + sqrt(r2^2 + u^2)) /
// (r1 + sqrt(r1^2 + u^2)))] between u = z - z2 and u = z - z1.
double AxisWindingBz(const Winding& w, double z)
{
    const double J = w.NI / ((w.R2 - w.R1) * (w.Z2 - w.Z1));
    auto f = [&](double u) {
        return u * std::log((w.R2 + std::hypot(w.R2, u)) / (w.R1 + std::hypot(w.R1, u)));
    };
    return kMu0 * J / 2 * (f(z - w.Z1) - f(z - w.Z2));
}

// Bz on the axis of a disc sheet: (mu0 K / 2) [asinh(a / |u|) - a / sqrt(a^2 + u^2)] from A1 to A2.
double AxisDiscBz(const DiscSheet& d, double z)
{
    const double u = std::abs(z - d.Z);
    auto f = [&](double a) { return std::asinh(a / u) - a / std::hypot(a, u); };
    return kMu0 * d.K / 2 * (f(d.A2) - f(d.A1));
}

// The nodes and weights of the n-point Gauss-Legendre rule on [-1, 1].
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0);
    w.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        double t = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = t;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
                p0 = p1, p1 = p2;
            }
            dp = n * (t * p1 - p0) / (t * t - 1);
            const double step = p1 / dp;
            t -= step;
            if (std::abs(step) < 1e-16)
                break;
        }
        x[i] = t;
        w[i] = 2 / ((1 - t * t) * dp * dp);
    }
}

}  // namespace

TEST(PartSources, ClosedFormsOnTheAxis)
{
    const Winding w{1, 2.5, -0.5, 1.5, 37};
    const DiscSheet d{0.4, 1.3, 0.2, 5};
    // Near: farther out the closed forms themselves cancel (the dipole test covers that).
    for (double z : {-3.0, -0.5, 0.0, 0.7, 1.5, 2.5}) {
        SCOPED_TRACE(z);
        const double bw = AxisWindingBz(w, z);
        EXPECT_NEAR(WindingField(w, 0, z).Bz, bw, 1e-13 * std::abs(bw));
        EXPECT_NEAR(WindingField(w, 1e-9, z).Bz, bw, 1e-12 * std::abs(bw));  // off-axis course
        EXPECT_EQ(WindingField(w, 0, z).Br, 0);
        if (z == d.Z)
            continue;
        const double bd = AxisDiscBz(d, z);
        EXPECT_NEAR(DiscField(d, 0, z).Bz, bd, 2e-13 * std::abs(bd));
        EXPECT_NEAR(DiscField(d, 1e-9, z).Bz, bd, 1e-12 * std::abs(bd));
    }
}

TEST(PartSources, DipoleLimitFarAway)
{
    // Each kind's moment: pi J sum of a^2 over the current, about its centre.
    const Winding w{1, 2, -0.5, 0.5, 10};
    const double moment = std::numbers::pi * 10 * (1 + 2 * 2 + 1 * 2) / 3.0;  // (r1^2 + r1 r2 + r2^2) / 3
    for (double theta : {0.0, 0.4, 1.2, std::numbers::pi / 2}) {
        const double R = 2e3;
        const double r = R * std::sin(theta), z = R * std::cos(theta);
        const double c = kMu0 * moment / (4 * std::numbers::pi * R * R * R);
        const SourceValue v = WindingField(w, r, z);
        const double br = c * 3 * std::sin(theta) * std::cos(theta);
        const double bz = c * (3 * std::cos(theta) * std::cos(theta) - 1);
        EXPECT_NEAR(v.Br, br, 1e-5 * c);
        EXPECT_NEAR(v.Bz, bz, 1e-5 * c);
    }
}

TEST(PartSources, WindingIsTheSumOfThinSolenoids)
{
    const Winding w{1, 2, -0.5, 0.5, 30};
    const double J = w.NI / ((w.R2 - w.R1) * (w.Z2 - w.Z1));
    std::vector<double> x, wt;
    GaussLegendre(40, x, wt);
    for (auto [r, z] : {std::pair{0.3, 0.2}, {2.8, 0.1}, {1.5, 1.4}, {4.0, -3.0}}) {
        double br = 0, bz = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double a = 1.5 + 0.5 * x[i];
            const BrBz s = ExactCoilField(r, z, w.Z1, w.Z2, 0, a, J * 0.5 * wt[i]);
            br += s.Br, bz += s.Bz;
        }
        const SourceValue v = WindingField(w, r, z);
        const double scale = std::hypot(br, bz);
        EXPECT_NEAR(v.Br, br, 1e-12 * scale) << r << " " << z;
        EXPECT_NEAR(v.Bz, bz, 1e-12 * scale) << r << " " << z;
    }
}

// The gradient against central differences of the field, and div B = 0, curl B = 0 where there
// is no current; the flux function against Br = -(1/r) dpsi/dz, Bz = (1/r) dpsi/dr.
TEST(PartSources, GradientAndFluxMatchTheField)
{
    struct Case {
        const char* what;
        std::function<SourceValue(double, double)> field;
        std::function<SourceGradient(double, double)> gradient;
        double r, z;
        bool current;  // the point is inside a winding
    };
    const Winding thick{1, 2, -0.5, 0.5, 30}, thin{1.2, 1.2, -1, 1, 8}, flat{0.5, 1.5, 0.3, 0.3, 4}, loop{1, 1, 0, 0, 3};
    const DiscSheet disc{0, 1, 0.5, 2};
    std::vector<Case> cases;
    auto windingCase = [&](const char* what, Winding w, double r, double z, bool current = false) {
        cases.push_back({what, [w](double r, double z) { return WindingField(w, r, z); },
                         [w](double r, double z) { return WindingGradient(w, r, z); }, r, z, current});
    };
    windingCase("thick outside", thick, 2.5, 0.7);
    windingCase("thick in the bore", thick, 0.4, 0.1);
    windingCase("thick inside", thick, 1.4, 0.2, true);
    windingCase("thick near the axis", thick, 1e-3, 0.9);
    windingCase("thin solenoid", thin, 0.6, 0.9);
    windingCase("thin solenoid outside", thin, 3, -2);
    windingCase("flat spiral near its plane", flat, 1.1, 0.31);
    windingCase("flat spiral", flat, 0.2, -0.4);
    windingCase("loop", loop, 0.7, 0.2);
    windingCase("loop far", loop, 6, 5);
    cases.push_back({"disc from the axis", [disc](double r, double z) { return DiscField(disc, r, z); },
                     [disc](double r, double z) { return DiscGradient(disc, r, z); }, 0.7, 0.53, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceGradient g = c.gradient(c.r, c.z);
        const double h = 1e-5;
        const SourceValue rp = c.field(c.r + h, c.z), rm = c.field(c.r - h, c.z);
        const SourceValue zp = c.field(c.r, c.z + h), zm = c.field(c.r, c.z - h);
        const double norm = std::sqrt(g.dBr_dr * g.dBr_dr + g.dBr_dz * g.dBr_dz + g.dBz_dr * g.dBz_dr + g.dBz_dz * g.dBz_dz);
        EXPECT_NEAR(g.dBr_dr, (rp.Br - rm.Br) / (2 * h), 1e-7 * norm);
        EXPECT_NEAR(g.dBr_dz, (zp.Br - zm.Br) / (2 * h), 1e-7 * norm);
        EXPECT_NEAR(g.dBz_dr, (rp.Bz - rm.Bz) / (2 * h), 1e-7 * norm);
        EXPECT_NEAR(g.dBz_dz, (zp.Bz - zm.Bz) / (2 * h), 1e-7 * norm);
        const SourceValue v = c.field(c.r, c.z);
        EXPECT_NEAR(g.dBr_dr + v.Br / c.r + g.dBz_dz, 0, 1e-12 * norm);
        if (!c.current)
            EXPECT_NEAR(g.dBr_dz, g.dBz_dr, 1e-12 * norm);
        const double B = std::hypot(v.Br, v.Bz);
        EXPECT_NEAR(-(zp.Psi - zm.Psi) / (2 * h) / c.r, v.Br, 1e-7 * B);
        EXPECT_NEAR((rp.Psi - rm.Psi) / (2 * h) / c.r, v.Bz, 1e-7 * B);
    }
}

// The sheets a winding integrates, taken side by side by their offsets from the point's radius,
// equal the solver's sheet one at a time bit for bit: at points where both ends take the closed form, where one takes its series, in
// a sheet's far zone, on a sheet's radius next to its end, next to and on the axis, and for
// lengths beyond the series' range.
TEST(PartSources, WindingSheetsEqualTheSolversSheet)
{
    struct Case {
        double rho, z, z1, z2;
    };
    const Case cases[] = {
        {1.5, 0.1, -0.5, 0.5},   {1.5, 0.5, -0.5, 0.5},  {0.7, 2.2, -0.5, 0.5},   {3.1, -0.4, -0.5, 0.5},
        {1.25, -0.5, -0.5, 0.5}, {1e-9, 0.3, -0.5, 0.5}, {0, 0.3, -0.5, 0.5},     {2.0, 0.0, -0.5, 0.5},
        {1.5, 0.2, 1e101, 2e101}, {4e-3, 1e-3, 0, 2e-3},  {1.5, 7.0, -0.5, 0.5}, {1.1, 0.49999999, -0.5, 0.5},
    };
    std::vector<double> radii;
    for (int i = 0; i < kMaxSheets; ++i)
        radii.push_back(1 + i / (kMaxSheets - 1.0));
    radii[3] = 1.25;  // a point's own radius in one case
    radii[5] = 2e-3;
    for (const Case& c : cases) {
        std::vector<double> t;
        for (double a : radii)
            t.push_back(a - c.rho);
        for (int n : {1, 7, kMaxSheets}) {
            std::vector<double> y(2 * n);
            SheetFields(c.rho, c.z, c.z1, c.z2, 3.5, t.data(), n, y.data());
            for (int i = 0; i < n; ++i) {
                const BrBz want = c.rho > 0 ? ExactSheetAtOffset(c.rho, c.z, c.z1, c.z2, t[i], 3.5)
                                            : ExactCoilField(c.rho, c.z, c.z1, c.z2, 0, radii[i], 3.5);
                EXPECT_EQ(y[2 * i], want.Br) << c.rho << " " << c.z << " a " << radii[i];
                EXPECT_EQ(y[2 * i + 1], want.Bz) << c.rho << " " << c.z << " a " << radii[i];
                // Where the offset carries no more than the radius, the sheet is the solver's own.
                if (c.rho + t[i] == radii[i] && radii[i] - c.rho == t[i]) {
                    const BrBz solver = ExactCoilField(c.rho, c.z, c.z1, c.z2, 0, radii[i], 3.5);
                    EXPECT_EQ(want.Br, solver.Br) << c.rho << " " << c.z << " a " << radii[i];
                    EXPECT_EQ(want.Bz, solver.Bz) << c.rho << " " << c.z << " a " << radii[i];
                }
            }
        }
    }
}

// The loops a disc integrates, taken side by side, equal Loop one at a time bit for bit: by the
// closed form, next to the wire, next to the axis (the power series), far away (the multipole
// series) and for radii at or below zero.
TEST(PartSources, DiscLoopsEqualTheLoop)
{
    const double points[][2] = {{1.5, 0.1}, {1.5, 0.0}, {1.2, -1e-7}, {0.05, 0.4}, {0.3, 2.5}, {4.0, 0.2}, {0, 0.3}};
    for (const auto& p : points) {
        const double rho = p[0], zeta = p[1];
        std::vector<double> t;
        for (int i = 0; i < kMaxLoops; ++i)
            t.push_back(-rho - 0.1 + 3.0 * i / (kMaxLoops - 1.0));
        t[4] = 1e-9, t[5] = -1e-9, t[6] = -rho;
        for (int n : {1, 5, kMaxLoops}) {
            std::vector<double> y(3 * n);
            LoopFields(rho, zeta, t.data(), n, y.data());
            for (int i = 0; i < n; ++i) {
                const double a = rho + t[i];
                const auto want = a > 0 ? loopfield::Loop<double>(a, rho, zeta, 1.0, &t[i])
                                        : loopfield::LoopValue<double>{0, 0, 0};
                EXPECT_EQ(y[3 * i], want.Br) << rho << " " << zeta << " t " << t[i];
                EXPECT_EQ(y[3 * i + 1], want.Bz) << rho << " " << zeta << " t " << t[i];
                EXPECT_EQ(y[3 * i + 2], want.Psi) << rho << " " << zeta << " t " << t[i];
            }
        }
    }
}

TEST(PartSources, CoilFieldScalesWithTheUnit)
{
    // A long thin solenoid: mu0 N I / L at its centre (end correction L / sqrt(L^2 + 4 a^2)).
    const double L = 1000, a = 10, N = 1000, I = 2;
    Design mm;
    mm.Unit = LengthUnit::Millimetre;
    mm.Parts.push_back(CoilPart{"drive", a, a, -L / 2, L / 2, N, I});
    const FieldEvaluator inMm(mm, SolverKind::Exact);
    const double expected = 4e-7 * std::numbers::pi * N * I / (L * 1e-3) * 1e4 * L / std::hypot(L, 2 * a);  // gauss
    EXPECT_NEAR(inMm.At(0, 0).Bz, expected, 1e-13 * expected);

    Design m = mm;
    m.Unit = LengthUnit::Metre;
    std::get<CoilPart>(m.Parts[0]) = CoilPart{"drive", a * 1e-3, a * 1e-3, -L / 2 * 1e-3, L / 2 * 1e-3, N, I};
    const FieldEvaluator inM(m, SolverKind::Exact);
    const FieldSample p = inMm.At(7, 300), q = inM.At(7e-3, 0.3);
    EXPECT_NEAR(q.Br, p.Br, 1e-12 * p.Bmag);
    EXPECT_NEAR(q.Bz, p.Bz, 1e-12 * p.Bmag);
    EXPECT_NEAR(inM.Flux(7e-3, 0.3), inMm.Flux(7, 300) * 1e-6, 1e-12 * std::abs(inMm.Flux(7, 300)) * 1e-6);
}

TEST(PartSources, RadialRingIsItsEndFaces)
{
    MagnetPart ring;
    ring.Name = "bearing";
    ring.RInner = 1, ring.ROuter = 2, ring.ZBottom = -0.5, ring.ZTop = 0.5;
    ring.Br = 1.2;
    ring.Magnetisation = Direction::PlusR;
    Design d;
    d.Parts.push_back(ring);
    const FieldEvaluator ev(d, SolverKind::Exact);
    const double M = 12000 / kMu0;
    for (double z : {-2.0, 0.2, 3.0}) {
        const double expected = AxisDiscBz({1, 2, -0.5, M}, z) + AxisDiscBz({1, 2, 0.5, -M}, z);
        EXPECT_NEAR(ev.At(0, z).Bz, expected, 1e-12 * std::abs(expected));
    }
    // Its end faces carry opposite currents: Bz odd about the mid-plane, Br even; inward
    // magnetisation flips the field.
    const FieldSample up = ev.At(1.5, 0.3), down = ev.At(1.5, -0.3);
    EXPECT_NEAR(up.Bz, -down.Bz, 1e-12 * up.Bmag);
    EXPECT_NEAR(up.Br, down.Br, 1e-12 * up.Bmag);
    std::get<MagnetPart>(d.Parts[0]).Magnetisation = Direction::MinusR;
    EXPECT_NEAR(FieldEvaluator(d, SolverKind::Exact).At(1.5, 0.3).Bz, -up.Bz, 1e-12 * up.Bmag);

    // The slices have no model of it, nor of a coil, nor a gradient.
    try {
        FieldEvaluator slices(d, SolverKind::Slices);
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("\"bearing\""), std::string::npos) << e.what();
    }
    Design coil;
    coil.Parts.push_back(CoilPart{"", 1, 2, 0, 1, 10, 1});
    EXPECT_THROW(FieldEvaluator(coil, SolverKind::Slices), InputError);
    Magnet axial;
    axial.Coils.push_back({0, 1, 0, 1, 10, 1, 9000});
    EXPECT_THROW(FieldEvaluator(axial, SolverKind::Slices).Gradient(0.5, 2), InputError);
}

TEST(PartSources, AxialMagnetGradientMatchesTheField)
{
    Magnet m;
    m.Coils.push_back({-1, 1, 0.5, 2, 1, 1, 9000});
    m.Coils.push_back({1.5, 2, 0, 1, 1, 1, -4000});
    const FieldEvaluator ev(m, SolverKind::Exact);
    for (auto [r, z] : {std::pair{0.0, 3.0}, {1e-4, 0.3}, {0.3, 0.2}, {2.5, 1.7}, {30.0, -20.0}}) {
        const FieldGradient g = ev.Gradient(r, z);
        const double h = 1e-5 * std::max(1.0, std::hypot(r, z));
        const FieldSample rp = ev.At(r + h, z), rm = ev.At(r - h, z), zp = ev.At(r, z + h), zm = ev.At(r, z - h);
        const double norm = std::sqrt(g.dBr_dr * g.dBr_dr + 2 * g.dBr_dz * g.dBr_dz + g.dBz_dz * g.dBz_dz);
        EXPECT_NEAR(g.dBr_dr, (rp.Br - rm.Br) / (2 * h), 1e-7 * norm) << r << " " << z;
        EXPECT_NEAR(g.dBr_dz, (zp.Br - zm.Br) / (2 * h), 1e-7 * norm) << r << " " << z;
        EXPECT_NEAR(g.dBz_dr, (rp.Bz - rm.Bz) / (2 * h), 1e-7 * norm) << r << " " << z;
        EXPECT_NEAR(g.dBz_dz, (zp.Bz - zm.Bz) / (2 * h), 1e-7 * norm) << r << " " << z;
    }
}

namespace {

class PartSourcesRows : public testing::TestWithParam<SimdLevel> {};

// A row and a batch of a radial ring and a coil through the evaluator's fast path, at one SIMD
// level, against its plain path point by point: the points in the series' zone go through the
// kernel, the others not; the same operations in every lane give the same bits.
TEST_P(PartSourcesRows, EqualThePlainPathBitForBit)
{
    if (!SimdSupported(GetParam()))
        GTEST_SKIP() << SimdName(GetParam()) << " is not available on this processor";
    MagnetPart ring;
    ring.RInner = 1, ring.ROuter = 2, ring.ZBottom = -0.5, ring.ZTop = 0.5;
    ring.Br = 1.2;
    ring.Magnetisation = Direction::MinusR;
    Design design;
    design.Parts.push_back(ring);
    design.Parts.push_back(CoilPart{"coil", 0.5, 3, 2, 2.5, 100, 2});
    const FieldEvaluator fast(design, SolverKind::Exact, EvalPath::Fast, GetParam());
    const FieldEvaluator plain(design, SolverKind::Exact, EvalPath::Plain);
    std::vector<double> rs, zs;
    for (int i = -30; i <= 30; ++i)  // both sides of the axis, across the series' switch
        rs.push_back(0.25 * i), zs.push_back(1.5 + 0.3 * i);
    std::vector<FieldSample> row(rs.size()), batch(rs.size());
    for (double z : {0.3, 6.0, -9.0}) {
        fast.Row(z, rs.data(), rs.size(), row.data());
        for (std::size_t i = 0; i < rs.size(); ++i) {
            const FieldSample p = plain.At(rs[i], z);
            EXPECT_EQ(row[i].Br, p.Br) << rs[i] << " " << z;
            EXPECT_EQ(row[i].Bz, p.Bz) << rs[i] << " " << z;
            EXPECT_EQ(row[i].Bmag, p.Bmag) << rs[i] << " " << z;
        }
    }
    fast.Batch(rs.data(), zs.data(), rs.size(), batch.data());
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const FieldSample p = plain.At(rs[i], zs[i]);
        EXPECT_EQ(batch[i].Br, p.Br) << rs[i] << " " << zs[i];
        EXPECT_EQ(batch[i].Bz, p.Bz) << rs[i] << " " << zs[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Simd, PartSourcesRows, testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         SimdTestName);

}  // namespace
