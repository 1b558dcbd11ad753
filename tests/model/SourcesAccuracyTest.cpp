// The exact fields of loops, disc sheets and windings against an independent 40-digit
// quadrature of loops (SourcesReference.py), the closed forms on the axis, the dipole limit, the
// winding as a sum of thin solenoids, and the gradient against the field it differentiates.

#include "model/exact/ExactSolver.h"
#include "model/sources/AxialSeries.h"
#include "model/sources/SourceFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace sources;

namespace {

constexpr double kMu0 = 0.4 * std::numbers::pi;

struct Row {
    std::string kind;
    std::vector<double> geometry;
    double r = 0, z = 0;
    std::vector<double> values;
};

std::vector<Row> ReadReference()
{
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/model/SourcesReference.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        Row row;
        s >> row.kind;
        const int geometry = row.kind.rfind("loop", 0) == 0 ? 1 : row.kind.rfind("disc", 0) == 0 ? 3 : 4;
        row.geometry.resize(static_cast<std::size_t>(geometry));
        for (double& g : row.geometry)
            s >> g;
        s >> row.r >> row.z;
        double v;
        while (s >> v)
            row.values.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

Winding LoopOf(double a) { return {a, a, 0, 0, 1}; }

}  // namespace

TEST(SourcesAccuracy, MatchesTheReferenceQuadrature)
{
    const std::vector<Row> rows = ReadReference();
    ASSERT_GE(rows.size(), 30u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind + " at r=" + std::to_string(row.r) + " z=" + std::to_string(row.z));
        const auto& g = row.geometry;
        std::vector<double> got;
        if (row.kind == "loop" || row.kind == "disc" || row.kind == "winding") {
            SourceValue v;
            if (row.kind == "loop")
                v = WindingField(LoopOf(g[0]), row.r, row.z);
            else if (row.kind == "disc")
                v = DiscField({g[0], g[1], g[2], 1}, row.r, row.z);
            else
                v = WindingField({g[0], g[1], g[2], g[3], (g[1] - g[0]) * (g[3] - g[2])}, row.r, row.z);
            got = {v.Br, v.Bz, v.Psi};
            const double scale = std::hypot(row.values[0], row.values[1]);
            EXPECT_NEAR(got[0], row.values[0], 1e-12 * scale);
            EXPECT_NEAR(got[1], row.values[1], 1e-12 * scale);
            if (row.values.size() > 2)
                EXPECT_NEAR(got[2], row.values[2], 1e-12 * std::abs(row.values[2]));
        } else {
            SourceGradient d = row.kind == "loopgrad" ? WindingGradient(LoopOf(g[0]), row.r, row.z)
                                                      : DiscGradient({g[0], g[1], g[2], 1}, row.r, row.z);
            got = {d.dBr_dr, d.dBr_dz, d.dBz_dr, d.dBz_dz};
            double norm = 0;
            for (double x : row.values)
                norm += x * x;
            norm = std::sqrt(norm);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], row.values[i], 1e-12 * norm) << "component " << i;
        }
    }
}

// The reference points in each kind's far zone through its series (the part sources' course
// there), the one just outside the switch among them.
TEST(SourcesAccuracy, SeriesMatchesTheReference)
{
    int checked = 0;
    for (const Row& row : ReadReference()) {
        const auto& g = row.geometry;
        AxialSeries s;
        if (row.kind == "disc" || row.kind == "discgrad")
            s = MakeAxialSeries({{g[0], g[1], g[2], 1}}, {});
        else if (row.kind == "winding")
            s = MakeAxialSeries({}, {{g[0], g[1], g[2], g[3], (g[1] - g[0]) * (g[3] - g[2])}});
        else
            continue;
        if (!InSeriesZone(s, row.r, row.z))
            continue;
        SCOPED_TRACE(row.kind + " at r=" + std::to_string(row.r) + " z=" + std::to_string(row.z));
        ++checked;
        if (row.kind == "discgrad") {
            const SourceGradient d = SeriesGradient(s, row.r, row.z);
            const double got[4] = {d.dBr_dr, d.dBr_dz, d.dBz_dr, d.dBz_dz};
            double norm = 0;
            for (double x : row.values)
                norm += x * x;
            norm = std::sqrt(norm);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], row.values[i], 1e-12 * norm) << "component " << i;
            continue;
        }
        const SourceValue v = SeriesField(s, row.r, row.z, true);
        const double scale = std::hypot(row.values[0], row.values[1]);
        EXPECT_NEAR(v.Br, row.values[0], 1e-12 * scale);
        EXPECT_NEAR(v.Bz, row.values[1], 1e-12 * scale);
        if (row.values.size() > 2)
            EXPECT_NEAR(v.Psi, row.values[2], 1e-12 * std::abs(row.values[2]));
    }
    EXPECT_GE(checked, 6);
}

// The far zone's series against the quadratures, from just outside its switch to far away, at
// every angle, for each kind of current and for the radial ring's pair of opposite discs (its
// series starts at the quadrupole): field and psi within 1e-12 of |B| (psi of |psi| and the
// scale r |B|), the gradient of its norm.
TEST(SourcesAccuracy, FarSeriesMatchesTheQuadratures)
{
    struct Case {
        const char* what;
        std::vector<DiscSheet> discs;
        std::vector<Winding> windings;
    };
    const std::vector<Case> cases = {
        {"radial ring", {{1, 2, -0.5, 7}, {1, 2, 0.5, -7}}, {}},
        {"disc", {{0.5, 1.5, 0.3, 2}}, {}},
        {"thick winding", {}, {{1, 2, -0.5, 0.5, 30}}},
        {"long winding", {}, {{0.2, 0.3, -3, 3, 5}}},
        {"thin solenoid", {}, {{1.2, 1.2, -1, 1, 8}}},
        {"flat spiral", {}, {{0.5, 1.5, 0.3, 0.3, 4}}},
        {"loop", {}, {{1, 1, 2, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AxialSeries s = MakeAxialSeries(c.discs, c.windings);
        ASSERT_TRUE(s.usable);
        for (double f : {1.0000001, 1.2, 2.0, 7.0, 100.0}) {
            for (double theta : {0.0, 0.3, 1.0, 1.5707963267948966, 2.0, 2.9, 3.141592653589793}) {
                const double R = std::sqrt(s.switchR2) * f;
                const double r = R * std::sin(theta), z = s.Zc + R * std::cos(theta);
                SCOPED_TRACE("r=" + std::to_string(r) + " z=" + std::to_string(z));
                ASSERT_TRUE(InSeriesZone(s, r, z));
                SourceValue want;
                SourceGradient grad;
                for (const DiscSheet& d : c.discs) {
                    const SourceValue v = DiscField(d, r, z);
                    const SourceGradient g = DiscGradient(d, r, z);
                    want.Br += v.Br, want.Bz += v.Bz, want.Psi += v.Psi;
                    grad.dBr_dr += g.dBr_dr, grad.dBr_dz += g.dBr_dz, grad.dBz_dr += g.dBz_dr, grad.dBz_dz += g.dBz_dz;
                }
                for (const Winding& w : c.windings) {
                    const SourceValue v = WindingField(w, r, z);
                    const SourceGradient g = WindingGradient(w, r, z);
                    want.Br += v.Br, want.Bz += v.Bz, want.Psi += v.Psi;
                    grad.dBr_dr += g.dBr_dr, grad.dBr_dz += g.dBr_dz, grad.dBz_dr += g.dBz_dr, grad.dBz_dz += g.dBz_dz;
                }
                const SourceValue got = SeriesField(s, r, z, true);
                const double B = std::hypot(want.Br, want.Bz);
                EXPECT_NEAR(got.Br, want.Br, 1e-12 * B);
                EXPECT_NEAR(got.Bz, want.Bz, 1e-12 * B);
                EXPECT_NEAR(got.Psi, want.Psi, 1e-12 * std::max(std::abs(want.Psi), r * R * B));
                EXPECT_EQ(SeriesField(s, r, z, false).Br, got.Br);
                const SourceGradient g = SeriesGradient(s, r, z);
                const double norm = std::sqrt(grad.dBr_dr * grad.dBr_dr + grad.dBr_dz * grad.dBr_dz +
                                              grad.dBz_dr * grad.dBz_dr + grad.dBz_dz * grad.dBz_dz);
                EXPECT_NEAR(g.dBr_dr, grad.dBr_dr, 1e-12 * norm);
                EXPECT_NEAR(g.dBr_dz, grad.dBr_dz, 1e-12 * norm);
                EXPECT_NEAR(g.dBz_dr, grad.dBz_dr, 1e-12 * norm);
                EXPECT_NEAR(g.dBz_dz, grad.dBz_dz, 1e-12 * norm);
            }
        }
    }
}

// Next to a disc sheet's plane each loop's field peaks within zeta of the point's radius: the
// rule's nodes must keep their distance from it to the last bit, or the field loses digits as
// 1e-17 / zeta. Against 30-digit integrations of loops (mpmath, the reference's loop, cut at
// rho +- 10^k zeta).
TEST(SourcesAccuracy, DiscKeepsItsDigitsNextToItsPlane)
{
    struct Case {
        double r, z;
        double br, bz, psi;
    };
    const DiscSheet d{0.5, 1.5, 0, 1};
    const Case cases[] = {
        {1.275, -1e-8, -0.62831851665448091012, 0.060892929863444154463, 0.42993240401481444964},
        {1.275, -1e-7, -0.62831839008318301123, 0.060892885511571829815, 0.42993233191527192557},
        {1.275, -1e-6, -0.6283171243703762185, 0.060892441995005102648, 0.42993161092064550787},
        {1.275, 1e-5, 0.62830446725953371551, 0.060888007044989807409, 0.42992440105426356122},
        {1.0, 1e-6, 0.62831748431025265851, 0.37724720943914852263, 0.360998076927219166},
        {1.2, 1e-4, 0.62819800739281285719, 0.15791603889985316891, 0.41963033701285935847},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("r=" + std::to_string(c.r) + " z=" + std::to_string(c.z));
        const SourceValue v = DiscField(d, c.r, c.z);
        const double B = std::hypot(c.br, c.bz);
        EXPECT_NEAR(v.Br, c.br, 1e-12 * B);
        EXPECT_NEAR(v.Bz, c.bz, 1e-12 * B);
        EXPECT_NEAR(v.Psi, c.psi, 1e-12 * c.psi);
    }
}

// Windings of a thin wall or height on and next to their faces and corners, and thin radially
// magnetised rings on the axis, against 40-digit integrations (EdgeReference.py): there a
// sheet's field turns on its distance from the point far below the rounding of its radius, a
// flat winding's sheets are small differences of their two ends, and a thin ring's axis field is
// a small difference of its rims' terms.
TEST(SourcesAccuracy, EdgesMatchTheReference)
{
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/model/EdgeReference.txt");
    std::string line;
    int windings = 0, rings = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string kind;
        double r1, r2, z1, z2;
        s >> kind;
        if (kind == "contact")
            continue;  // a force's, read by the force tests
        s >> r1 >> r2 >> z1 >> z2;
        SCOPED_TRACE(line);
        if (kind == "winding") {
            double r, z, br, bz;
            s >> r >> z >> br >> bz;
            const SourceValue v = WindingField({r1, r2, z1, z2, (r2 - r1) * (z2 - z1)}, r, z, false);
            const double B = std::hypot(br, bz);
            EXPECT_NEAR(v.Br, br, 1e-12 * B);
            EXPECT_NEAR(v.Bz, bz, 1e-12 * B);
            ++windings;
        } else {
            ASSERT_EQ(kind, "ringaxis");
            double z, bz, dz;
            s >> z >> bz >> dz;
            const DiscSheet bottom{r1, r2, z1, 1}, top{r1, r2, z2, -1};
            EXPECT_NEAR(DiscField(bottom, 0, z).Bz + DiscField(top, 0, z).Bz, bz, 1e-12 * std::abs(bz));
            EXPECT_NEAR(DiscGradient(bottom, 0, z).dBz_dz + DiscGradient(top, 0, z).dBz_dz, dz, 1e-12 * std::abs(dz));
            ++rings;
        }
    }
    EXPECT_GE(windings, 15);
    EXPECT_GE(rings, 5);
}
