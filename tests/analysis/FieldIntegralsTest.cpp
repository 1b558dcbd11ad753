// The field's integrals against closed forms: the flux of a coil through a coaxial disc is its
// mutual inductance with the disc's rim times its ampere-turns, the flux through any swept
// segment is the normal field integrated over it, and the field's energy is (1/2) L I^2 for
// coils, mu0 M^2 V / 6 for a sphere and, for a cylinder, mu0 M^2 V / 2 less the energy of its
// equivalent current sheet.

#include "analysis/CoilInductance.h"
#include "analysis/FieldIntegrals.h"
#include "model/data/InputError.h"
#include "model/sources/Quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 4e-7 * kPi;

CoilPart Winding(double r0, double r1, double z0, double z1, double turns, double current)
{
    CoilPart c;
    c.RInner = r0, c.ROuter = r1, c.ZBottom = z0, c.ZTop = z1, c.Turns = turns, c.Current = current;
    return c;
}

MagnetPart Cylinder(double r0, double r1, double z0, double z1, double br)
{
    MagnetPart m;
    m.RInner = r0, m.ROuter = r1, m.ZBottom = z0, m.ZTop = z1, m.Br = br;
    return m;
}

Design Of(std::vector<Part> parts)
{
    Design d;
    d.Unit = LengthUnit::Millimetre;
    d.Parts = std::move(parts);
    return d;
}

}  // namespace

TEST(FieldIntegrals, CoilFluxThroughADiscIsItsMutualInductanceWithTheRim)
{
    // A winding of small section about a loop of 10 mm, 200 turns at 2 A; discs of radius b at
    // height d: flux = M(a, b, d) N I, the section's spread only a second-order change.
    const Design d = Of({Winding(9.995, 10.005, -0.005, 0.005, 200, 2)});
    const FieldEvaluator field(d, SolverKind::Exact, EvalPath::Plain);
    for (const auto& [b, z] : {std::pair{4.0, 3.0}, std::pair{15.0, -6.0}, std::pair{10.0, 1.0}}) {
        const double expected = inductance::LoopMutual(10e-3, b * 1e-3, z * 1e-3) * 200 * 2;
        const SurfaceFlux s = FluxThroughSegment(field, d.Unit, 0, z, b, z);
        EXPECT_NEAR(s.Flux, expected, 1e-6 * std::abs(expected)) << b << " " << z;
        EXPECT_NEAR(s.FluxPerArea, s.Flux / (kPi * b * b * 1e-6), 1e-12);
    }
}

TEST(FieldIntegrals, SegmentFluxIsTheNormalFieldOverTheSweptSurface)
{
    // A ring magnet and a coil; slanted, vertical and backward segments in the air and one
    // through the magnet (cut where it crosses): 2 pi (psi2 - psi1) against Bn 2 pi r ds summed
    // from the field itself, and the mean Bn along each.
    const Design d = Of({Cylinder(2, 6, -3, 3, 1.2), Winding(8, 10, 4, 7, 300, 1.5)});
    const FieldEvaluator field(d, SolverKind::Exact, EvalPath::Plain);
    std::vector<double> x, w;
    GaussLegendre(40, x, w);
    const struct {
        double r1, z1, r2, z2;
        std::vector<double> cuts;
    } cases[] = {{6.5, -4, 7.5, 8, {}}, {7, -6, 7, 9, {}}, {0, -4, 12, -10, {}}, {11, 8, 0.5, 9, {}}, {4, -6, 4, 9, {0.2, 0.6}}};
    for (const auto& c : cases) {
        const double len = std::hypot(c.r2 - c.r1, c.z2 - c.z1), tr = (c.r2 - c.r1) / len, tz = (c.z2 - c.z1) / len;
        double flux = 0, mean = 0;
        // Ten panels between the crossings: the segments pass near the parts' corners.
        std::vector<double> ends{0};
        ends.insert(ends.end(), c.cuts.begin(), c.cuts.end());
        ends.push_back(1);
        for (std::size_t piece = 0; piece + 1 < ends.size(); ++piece)
        for (int p = 0; p < 10; ++p)
            for (std::size_t k = 0; k < x.size(); ++k) {
                const double a = ends[piece], span = (ends[piece + 1] - a) / 10;
                const double t = a + span * (p + 0.5 + 0.5 * x[k]), wt = 0.5 * w[k] * span;
                const double r = c.r1 + t * (c.r2 - c.r1), z = c.z1 + t * (c.z2 - c.z1);
                const FieldSample b = field.At(r, z);
                const double bn = (-b.Br * tz + b.Bz * tr) * 1e-4;
                flux += wt * bn * 2 * kPi * r * len * 1e-6;
                mean += wt * bn;
            }
        const SurfaceFlux s = FluxThroughSegment(field, d.Unit, c.r1, c.z1, c.r2, c.z2);
        EXPECT_NEAR(s.Flux, flux, 1e-6 * std::abs(flux) + 1e-12) << c.r1 << "," << c.z1;
        EXPECT_NEAR(s.MeanBn, mean, 1e-6 * std::abs(mean) + 1e-9) << c.r1 << "," << c.z1;
        EXPECT_NEAR(s.Area, kPi * (c.r1 + c.r2) * len * 1e-6, 1e-15);
    }
    for (const auto& bad : {std::array{0.0, 1.0, 0.0, 1.0}, std::array{-1.0, 0.0, 2.0, 0.0},
                            std::array{0.0, std::nan(""), 1.0, 1.0}})
        EXPECT_THROW(FluxThroughSegment(field, d.Unit, bad[0], bad[1], bad[2], bad[3]), InputError);
}

TEST(FieldIntegrals, EnergyOfCoilsIsHalfTheirInductanceTimesCurrentSquared)
{
    const CoilPart a = Winding(5, 8, -4, 4, 250, 1.2), b = Winding(9, 11, 2, 9, 400, -0.7);
    const Design d = Of({a, b});
    using inductance::BoxOf;
    using inductance::WindingMutual;
    const double laa = WindingMutual(BoxOf(a, d.Unit), BoxOf(a, d.Unit)),
                 lbb = WindingMutual(BoxOf(b, d.Unit), BoxOf(b, d.Unit)),
                 lab = WindingMutual(BoxOf(a, d.Unit), BoxOf(b, d.Unit));
    // Turns are in the inductances; the currents are the windings' own.
    const double expected = 0.5 * laa * 1.2 * 1.2 + 0.5 * lbb * 0.49 + lab * 1.2 * -0.7;
    EXPECT_NEAR(FieldEnergy(d), expected, 1e-5 * expected);
}

TEST(FieldIntegrals, EnergyOfMagnetsIsTheirStrayFieldEnergy)
{
    // A sphere: H = -M / 3 inside, W = mu0 M^2 V / 6 wherever it is.
    SpherePart s;
    s.Z = 2, s.Radius = 5, s.Br = 1.3;
    const double m = 1.3 / kMu0, v = 4.0 / 3 * kPi * std::pow(5e-3, 3);
    std::vector<double> x, w;
    GaussLegendre(20, x, w);
    EXPECT_NEAR(FieldEnergy(Of({s})), kMu0 * m * m * v / 6, 1e-5 * kMu0 * m * m * v / 6);

    // A cylinder magnet is its current sheet K = M: W = mu0 M^2 V / 2 - (1/2) L (M h)^2, L the
    // sheet's self-inductance (2 / h^2) int_0^h (h - u) M_loops(a, a, u) du from the loops'
    // closed form, panels graded towards u = 0 where it peaks logarithmically.
    for (const auto& [radius, height] : {std::pair{5.0, 10.0}, std::pair{10.0, 2.0}}) {
        const Design d = Of({Cylinder(0, radius, 0, height, 1.2)});
        const double mm = 1.2 / kMu0, vol = kPi * radius * radius * height * 1e-9;
        const double a = radius * 1e-3, h = height * 1e-3;
        double l = 0;
        for (int k = 0; k < 40; ++k) {
            const double lo = h * std::ldexp(1.0, -k - 1), hi = h * std::ldexp(1.0, -k);
            for (std::size_t i = 0; i < x.size(); ++i) {
                const double u = 0.5 * (lo + hi) + 0.5 * (hi - lo) * x[i];
                l += 0.5 * (hi - lo) * w[i] * (h - u) * inductance::LoopMutual(a, a, u);
            }
        }
        l *= 2 / (h * h);
        const double expected = 0.5 * kMu0 * mm * mm * vol - 0.5 * l * std::pow(mm * height * 1e-3, 2);
        EXPECT_NEAR(FieldEnergy(d), expected, 2e-4 * expected) << radius << " x " << height;
    }

    // Iron's energy needs its B-H curve: refused, naming the part.
    IronPart iron;
    iron.Outline = {{0, 20}, {3, 20}, {3, 22}, {0, 22}};
    iron.MuR = 1000;
    try {
        FieldEnergy(Of({Cylinder(0, 5, 0, 10, 1.2), iron}));
        ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("part 2"), std::string::npos) << e.what();
    }
}
