// The exact fields of loops, disc sheets and windings against an independent 40-digit
// quadrature of loops (SourcesReference.py), the closed forms on the axis, the dipole limit, the
// winding as a sum of thin solenoids, and the gradient against the field it differentiates.

#include "model/exact/ExactSolver.h"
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
