// The exact solver's field and flux function against reference values from an independent
// 60-digit integration of the loops' over the sheets (tests/data/model/ExactReference.txt,
// written once by tests/model/ExactReference.py), and its batch path against its scalar path.

#include "model/exact/ExactFlux.h"
#include "model/slices/SlicesFlux.h"
#include "model/exact/ExactFarField.h"
#include "model/exact/ExactSheet.h"
#include "model/exact/ExactSolver.h"
#include "model/field/FastField.h"
#include "model/field/FieldAtPoint.h"
#include "model/field/FieldEvaluator.h"

#include "SimdTestName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reference {
    std::string name;
    double zmin, zmax, rmin, rmax, NI, r, z, br, bz, psi;
};

std::vector<Reference> ReadReference()
{
    std::ifstream in(MORVANT_TEST_DATA "/model/ExactReference.txt");
    std::vector<Reference> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Reference p;
        std::string v[10];
        fields >> p.name;
        for (std::string& s : v)
            fields >> s;
        double* targets[10] = {&p.zmin, &p.zmax, &p.rmin, &p.rmax, &p.NI, &p.r, &p.z, &p.br, &p.bz, &p.psi};
        for (int i = 0; i < 10; ++i)
            *targets[i] = std::strtod(v[i].c_str(), nullptr);
        table.push_back(p);
    }
    return table;
}

std::string Where(const Reference& p)
{
    std::ostringstream s;
    s.precision(17);
    s << p.name << " at r " << p.r << ", z " << p.z;
    return s.str();
}

TEST(ExactAccuracy, WithinOneTrillionthOfTheLocalFieldNearAndFar)
{
    const std::vector<Reference> table = ReadReference();
    ASSERT_GT(table.size(), 500u);
    for (const Reference& p : table) {
        const BrBz f = ExactCoilField(p.r, p.z, p.zmin, p.zmax, p.rmin, p.rmax, p.NI);
        const double local = std::hypot(p.br, p.bz);
        EXPECT_LE(std::abs(f.Br - p.br), 1e-12 * local) << Where(p) << ": Br " << f.Br << ", reference " << p.br;
        EXPECT_LE(std::abs(f.Bz - p.bz), 1e-12 * local) << Where(p) << ": Bz " << f.Bz << ", reference " << p.bz;
    }
}

// The flux function's closed form keeps the same accuracy, relative to the local |psi|; on the
// axis psi is 0.
TEST(ExactAccuracy, FluxFunctionWithinOneTrillionthOfItsLocalValue)
{
    const std::vector<Reference> table = ReadReference();
    ASSERT_GT(table.size(), 500u);
    for (const Reference& p : table) {
        const double psi = ExactCoilFlux(p.r, p.z, p.zmin, p.zmax, p.rmin, p.rmax, p.NI);
        if (p.r == 0)
            EXPECT_EQ(psi, 0.0) << Where(p);
        else
            EXPECT_LE(std::abs(psi - p.psi), 1e-12 * std::abs(p.psi))
                << Where(p) << ": psi " << psi << ", reference " << p.psi;
    }
}

// The accuracy above holds on both sides of the solver's switches: the far series of the whole
// coil from twice the radius of the sphere that holds it, and the series of an end from twice
// the sheet's radius from the end's centre.
TEST(ExactAccuracy, TheReferenceTableCoversBothSidesOfEachSwitch)
{
    std::map<std::string, std::vector<Reference>> coils;
    for (const Reference& p : ReadReference())
        coils[p.name].push_back(p);
    ASSERT_GE(coils.size(), 9u);
    for (const auto& [name, points] : coils) {
        const Reference& c = points.front();
        const ExactFarCoil far = MakeExactFarCoil(c.zmin, c.zmax, c.rmin, c.rmax, c.NI);
        ASSERT_TRUE(far.usable) << name;
        const exactsheet::Sheet outer = exactsheet::MakeSheet(c.zmin, c.zmax, c.rmax, c.NI);
        int farSides[2] = {0, 0}, endSides[2] = {0, 0};
        for (const Reference& p : points) {
            const double rho = std::abs(p.r);
            const double Z = (p.z - far.Zmin) - far.half;
            if (std::abs(std::sqrt((rho * rho + Z * Z) / far.switchR2) - 1) < 1e-5)
                ++farSides[InExactFarZone(far, rho, p.z)];
            const double zeta = 0.25 * p.z - outer.qz[1];
            const double d = std::hypot(0.25 * rho, zeta) / (2 * outer.qa);
            if (std::abs(d - 1) < 1e-5 && !InExactFarZone(far, rho, p.z))
                ++endSides[exactsheet::ClassifyEnd(outer, rho, zeta) == exactsheet::EndKind::Series];
        }
        EXPECT_GT(farSides[0], 0) << name << ": no point just inside the far series' sphere";
        EXPECT_GT(farSides[1], 0) << name << ": no point just outside the far series' sphere";
        if (endSides[0] + endSides[1] > 0) {  // short coils have their ends' switch in the far zone
            EXPECT_GT(endSides[0], 0) << name << ": no point just inside the upper end's series";
            EXPECT_GT(endSides[1], 0) << name << ": no point just outside the upper end's series";
        }
    }
}

// Every coil of the table in one magnet, and points of every kind: the reference points (near,
// far, on and next to the sheets and the edges), exact edge circles and sheets, the axis, the
// mirror image through the axis, and the ends of the double range.
struct BatchCase {
    Magnet magnet;
    std::vector<double> r, z;
};

BatchCase MakeBatchCase()
{
    std::vector<Reference> table = ReadReference();
    std::map<std::string, Reference> coils;
    for (const Reference& p : table)
        coils.emplace(p.name, p);
    BatchCase b;
    for (const auto& [name, c] : coils) {
        b.magnet.Coils.push_back({c.zmin, c.zmax, c.rmin, c.rmax, 1, 1, c.NI});
        for (double R : {c.rmin, c.rmax}) {
            for (double z : {c.zmin, c.zmax, (c.zmin + c.zmax) / 2}) {
                const double big = std::numeric_limits<double>::max();
                for (double r : {R, std::nextafter(R, big), std::nextafter(R, 0.0), -R})
                    b.r.push_back(r), b.z.push_back(z);
            }
        }
    }
    // An empty coil (Zmax below Zmin) adds nothing on either path.
    b.magnet.Coils.push_back({1, 0, 0.5, 1, 1, 1, 1});
    for (const Reference& p : table)
        b.r.push_back(p.r), b.z.push_back(p.z);
    const double extremes[][2] = {{0, 0}, {1e-300, 1}, {1e300, 1e300}, {5e-324, -7}, {-3, 1e-200}, {1e9, -1e9}};
    for (const auto& e : extremes)
        b.r.push_back(e[0]), b.z.push_back(e[1]);
    return b;
}

class ExactBatchLanes : public testing::TestWithParam<SimdLevel> {};

TEST_P(ExactBatchLanes, EqualTheScalarSolverBitForBit)
{
    if (!SimdSupported(GetParam()))
        GTEST_SKIP() << SimdName(GetParam()) << " is not available on this processor";
    const BatchCase b = MakeBatchCase();
    // The evaluator's batch call, which every run and view uses, reaches the batch path.
    const FieldEvaluator field(b.magnet, SolverKind::Exact, EvalPath::Fast, GetParam());
    ASSERT_EQ(field.Simd(), GetParam());
    std::vector<FieldSample> batch(b.r.size());
    field.Batch(b.r.data(), b.z.data(), b.r.size(), batch.data());
    for (std::size_t i = 0; i < b.r.size(); ++i) {
        const FieldSample one = FieldAtPoint(b.magnet, b.r[i], b.z[i], SolverKind::Exact);
        EXPECT_EQ(std::memcmp(&one, &batch[i], sizeof one), 0)
            << "r " << b.r[i] << ", z " << b.z[i] << ": " << batch[i].Br << " " << batch[i].Bz << " against " << one.Br
            << " " << one.Bz;
    }
    // A row of a map: one z, the columns by repeated addition through both sheets of a coil.
    std::vector<double> columns;
    for (double r = -2.5; r <= 12; r += 0.0625)
        columns.push_back(r);
    std::vector<FieldSample> row(columns.size());
    for (double z : {-5.0, 0.0, 1.0000001, 1000.5}) {
        field.Row(z, columns.data(), columns.size(), row.data());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const FieldSample one = FieldAtPoint(b.magnet, columns[i], z, SolverKind::Exact);
            EXPECT_EQ(std::memcmp(&one, &row[i], sizeof one), 0) << "r " << columns[i] << ", z " << z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Simd, ExactBatchLanes, testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         SimdTestName);

}  // namespace
