#include "analysis/CoilCircuit.h"
#include "analysis/CoilInductance.h"
#include "analysis/PartForce.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/sources/Quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

using namespace inductance;

namespace {

// tests/data/analysis/inductance-reference.txt, by make_inductance_reference.py (mpmath).
std::vector<std::vector<double>> Reference(const std::string& kind)
{
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/analysis/inductance-reference.txt");
    std::vector<std::vector<double>> rows;
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        if (!(s >> word) || word != kind)
            continue;
        std::vector<double> row;
        for (double v; s >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

CoilPart Coil(double r0, double r1, double z0, double z1, double turns, double current)
{
    CoilPart c;
    c.RInner = r0, c.ROuter = r1, c.ZBottom = z0, c.ZTop = z1, c.Turns = turns, c.Current = current;
    return c;
}

TEST(CoilInductance, LoopsThinAndThickWindingsMatchTheMpmathTable)
{
    const auto loops = Reference("loop");
    ASSERT_EQ(loops.size(), 7u);
    for (const auto& r : loops)
        EXPECT_NEAR(LoopMutual(r[0], r[1], r[2]) / r[3], 1, 1e-13) << r[0] << " " << r[1] << " " << r[2];

    // A thin solenoid (one radius) against Nagaoka's closed form.
    const auto thin = Reference("nagaoka");
    ASSERT_EQ(thin.size(), 4u);
    for (const auto& r : thin) {
        const WindingBox s{r[0], r[0], 0, r[1], r[2]};
        EXPECT_NEAR(WindingMutual(s, s) / r[3], 1, 1e-12) << r[0] << " " << r[1];
    }

    // Windings of a cross-section: with themselves (the singular case), apart, touching.
    const auto thick = Reference("thick");
    ASSERT_EQ(thick.size(), 4u);
    for (const auto& r : thick) {
        const WindingBox p{r[0], r[1], r[2], r[3], r[4]}, q{r[5], r[6], r[7], r[8], r[9]};
        EXPECT_NEAR(WindingMutual(p, q) / r[10], 1, 1e-10) << r[0] << " " << r[5];
        EXPECT_NEAR(WindingMutual(q, p) / r[10], 1, 1e-10);
    }
    // The first is the Brooks coil (c = 1 cm, 100 turns): L = 0.025491 c N^2 uH in the tables.
    EXPECT_NEAR(thick[0][10] / (0.025491e-6 * 1e4), 1, 3e-5);
}

TEST(CoilInductance, TheMutualIsTheLinkageOfTheOtherCoilsFluxFunction)
{
    // Independent of the closed form: the exact solver's flux function of one winding, averaged
    // over the other's cross-section (apart: a smooth integrand, Gauss-Legendre converges).
    Design d;
    d.Unit = LengthUnit::Millimetre;
    d.Parts = {Coil(5, 8, 0, 4, 120, 1)};
    const CoilPart other = Coil(6, 10, 6, 9, 80, 0);
    const FieldEvaluator field(d, SolverKind::Exact);
    std::vector<double> x, w;
    GaussLegendre(24, x, w);
    double mean = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j)
            mean += w[i] * w[j] / 4 * field.Flux(8 + 2 * x[i], 7.5 + 1.5 * x[j]);
    const double lambda = 80 * 2 * std::numbers::pi * mean * 1e-4 * 1e-6;
    const double m = WindingMutual(BoxOf(std::get<CoilPart>(d.Parts[0]), d.Unit), BoxOf(other, d.Unit));
    EXPECT_NEAR(lambda / m, 1, 1e-10);

    // The design's matrix is symmetric and its diagonal the windings' self-inductances.
    Design two = d;
    two.Parts.push_back(other);
    const auto matrix = InductanceMatrix(two, 2);
    EXPECT_EQ(matrix[0][1], matrix[1][0]);
    EXPECT_NEAR(matrix[0][1] / m, 1, 1e-14);
    EXPECT_EQ(matrix, InductanceMatrix(two, 1));
    // Flux linkage: the matrix times the currents.
    std::vector<std::string> notes;
    const auto rows = CoilCircuits(two, notes);
    EXPECT_DOUBLE_EQ(rows[1].FluxLinkage, matrix[0][1] * 1);
    EXPECT_EQ(notes.size(), 2u);  // neither has a wire
}

TEST(CoilInductance, ForceConstantEqualsBackEmfConstant)
{
    Design d;
    d.Unit = LengthUnit::Millimetre;
    MagnetPart ring;
    ring.RInner = 12, ring.ROuter = 20, ring.ZBottom = -5, ring.ZTop = 5, ring.Br = 1.3;
    ring.Magnetisation = Direction::MinusR;
    d.Parts = {ring, Coil(9, 11, -8, 8, 200, 3), Coil(21, 23, -2, 4, 50, 2)};
    for (const double dz : {0.0, 1.5, -4.0}) {
        const CoilConstants k = CoilConstantsAt(d, {1}, dz);
        EXPECT_NEAR(k.KF / k.KE, 1, 1e-10) << dz;
        // Without iron the force is linear in the current: kF times the coil's 3 A is its force.
        EXPECT_NEAR(k.KF * 3 / PartForceAt(d, {1}, dz, false).Fz, 1, 1e-12) << dz;
        // ke = dlambda/dz of the mutual linkage, by a central difference of the linkage.
        auto shifted = [&](double s) {
            Design m = d;
            auto& c = std::get<CoilPart>(m.Parts[1]);
            c.ZBottom += s, c.ZTop += s;
            std::vector<std::string> notes;
            return CoilCircuits(m, notes)[0].FluxLinkage - 3 * InductanceMatrix(m, 1)[0][0];
        };
        const double h = 1e-3;
        EXPECT_NEAR((shifted(dz + h) - shifted(dz - h)) / (2 * h * 1e-3) / k.KE, 1, 1e-6) << dz;
    }
    EXPECT_THROW(CoilConstantsAt(d, {0}, 0), InputError);
    EXPECT_THROW(CoilConstantsAt(d, {1, 2}, 0), InputError);
}

TEST(CoilInductance, AFlatWindingIsRefused)
{
    EXPECT_THROW(WindingMutual({1, 2, 0, 0, 1}, {1, 2, 0, 1, 1}), InputError);
}

}  // namespace
