// iron-convergence: the iron solve's error against a closed form as the mesh is refined.
//
// A magnet 1 x 1 (Br 1.2 T) with its face 0.5 above a plate of mu_r 1000, 80 wide and 20
// thick: above the surface, near the magnet, the plate is a half-space, whose reaction is the
// field of the magnet's mirror image scaled by (mu_r - 1) / (mu_r + 1). Over a grid of 41 x 41
// points above the surface (r 0 to 3, z 0.25 to 3) the error is the largest |B_iron - B_image|
// (and the root mean square) over the largest |B_image| there; the change is the largest
// difference from the level before, over the same; the order is log(error ratio) / log(refine
// ratio), 2 for the elements' second-order fields. The plate's finite size leaves a floor of
// about 1e-5 of the field (the mean square meets it at the finest level).
//
//   iron-convergence [--levels N] [--check] [--pot [--reference REFINE]]
//
// N levels (1 to 4, default 4) of refine 0.5, 1, 2, 4. --check exits with status 1 unless the
// largest error falls by more than 2.5 from each level to the next.
//
// --pot: the saturating pot magnet of the examples (PotMagnet.toml) at refine 0.5, 1, 2 and 4,
// against Richardson's extrapolation of its solves at refine 4 and 2 (or REFINE and REFINE / 2;
// there is no closed form; refine 8 would pass the mesh's bound of 3 000 000 triangles), over a grid of points 0.25 mm apart
// offset by 0.125 mm from every outline (air, iron and the disc, the iron's corners' neighbours
// included): the largest and the median |B - B_reference| in T, and each level's time (mesh and
// solve).

#include "model/data/DesignFile.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kMuR = 1000;

MagnetPart Disc(double z0, double z1, double br)
{
    MagnetPart m;
    m.Name = "magnet";
    m.ROuter = 1;
    m.ZBottom = z0;
    m.ZTop = z1;
    m.Br = br;
    return m;
}

Design DesignOf(std::vector<Part> parts)
{
    Design d;
    d.Parts = std::move(parts);
    return d;
}

Design MagnetOverBlock()
{
    IronPart block;
    block.Name = "block";
    block.Outline = {{0, -20}, {40, -20}, {40, 0}, {0, 0}};
    block.MuR = kMuR;
    return DesignOf({Disc(0.5, 1.5, 1.2), block});
}

struct Point {
    double R, Z;
};

std::vector<Point> SamplePoints()
{
    std::vector<Point> points;
    constexpr int n = 40;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            points.push_back({3.0 * i / n, 0.25 + 2.75 * j / n});
    return points;
}

int Usage()
{
    std::fprintf(stderr, "usage: iron-convergence [--levels 1..4] [--check] [--pot]\n");
    return 2;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The pot magnet's levels against its finest solve.
int PotMagnet(int levels, bool check, double finest)
{
    const Design design = LoadDesignOrMagnetFile(std::string(MORVANT_EXAMPLES) + "/PotMagnet.toml", std::nullopt);
    Design drivers = design;
    drivers.Parts.clear();
    for (const Part& p : design.Parts)
        if (KindOf(p) != PartKind::Iron)
            drivers.Parts.push_back(p);
    const FieldEvaluator alone(drivers, SolverKind::Exact);
    std::vector<Point> points;
    for (double r = 0.125; r < 17; r += 0.25)
        for (double z = -3.875; z < 10; z += 0.25)
            points.push_back({r, z});
    auto solve = [&](double refine, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        auto iron = std::make_unique<IronReactionSource>(design, alone.Sources(), refine);
        seconds = Seconds(start);
        return iron;
    };
    double seconds = 0;
    // Richardson's extrapolation of the two finest solves for second-order fields.
    const auto reference = solve(finest, seconds);
    const auto half = solve(finest / 2, seconds);
    std::printf("reference: refine %g and %g extrapolated, %zu triangles\n", finest, finest / 2,
                reference->Solution().Triangles());
    std::vector<FieldSample> want;
    for (const Point& p : points) {
        const FieldSample a = reference->At(p.R, p.Z), b = half->At(p.R, p.Z);
        FieldSample w;
        w.Br = a.Br + (a.Br - b.Br) / 3;
        w.Bz = a.Bz + (a.Bz - b.Bz) / 3;
        want.push_back(w);
    }
    // Air: the points outside the iron (where the iron's corners make B singular inside it).
    std::vector<char> air;
    for (const Point& p : points)
        air.push_back(reference->IronPartAt(p.R, p.Z) < 0);
    std::printf("level refine triangles unknowns newton   time s  max err T  median T  worst at       "
                "in air: max T  median T  worst at\n");
    double previousError = 0;
    bool falls = true;
    for (int level = 0; level < levels; ++level) {
        const double refine = 0.5 * std::pow(2.0, level);
        const auto iron = solve(refine, seconds);
        std::vector<double> errors, airErrors;
        double worst = 0, airWorst = 0;
        Point at{0, 0}, airAt{0, 0};
        for (std::size_t i = 0; i < points.size(); ++i) {
            const FieldSample got = iron->At(points[i].R, points[i].Z);
            const double e = std::hypot(got.Br - want[i].Br, got.Bz - want[i].Bz) * 1e-4;
            errors.push_back(e);
            if (e > worst)
                worst = e, at = points[i];
            if (air[i]) {
                airErrors.push_back(e);
                if (e > airWorst)
                    airWorst = e, airAt = points[i];
            }
        }
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        std::nth_element(airErrors.begin(), airErrors.begin() + airErrors.size() / 2, airErrors.end());
        const IronSolution& s = iron->Solution();
        std::printf("%5d %6g %9zu %8zu %6d %8.3f %10.2e %9.2e  (%g, %g)  %10.2e %9.2e  (%g, %g)\n", level + 1, refine,
                    s.Triangles(), s.Unknowns(), s.NewtonIterations(), seconds, worst, errors[errors.size() / 2],
                    at.R, at.Z, airWorst, airErrors[airErrors.size() / 2], airAt.R, airAt.Z);
        std::fflush(stdout);
        if (level > 0 && !(worst < previousError / 2.5))
            falls = false;
        previousError = worst;
    }
    if (check && !falls) {
        std::fprintf(stderr, "iron-convergence: the error did not fall by 2.5 from one level to the next\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int levels = 4;
    bool check = false, pot = false;
    double finest = 4;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levels = std::atoi(argv[++i]);
            if (levels < 1 || levels > 4)
                return Usage();
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--pot") == 0) {
            pot = true;
        } else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc) {
            finest = std::atof(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (pot)
        return PotMagnet(levels, check, finest);
    const double k = (kMuR - 1) / (kMuR + 1);
    const FieldEvaluator image(DesignOf({Disc(-1.5, -0.5, 1.2 * k)}), SolverKind::Exact);
    const FieldEvaluator alone(DesignOf({Disc(0.5, 1.5, 1.2)}), SolverKind::Exact);
    const Design design = MagnetOverBlock();
    const std::vector<Point> points = SamplePoints();
    std::vector<FieldSample> want;
    double largest = 0;
    for (const Point& p : points) {
        want.push_back(image.At(p.R, p.Z));
        largest = std::max(largest, want.back().Bmag);
    }

    std::printf("level refine triangles unknowns newton   time s  max error        rms     change  order\n");
    std::vector<FieldSample> previous;
    double previousError = 0, previousRefine = 0;
    bool falls = true;
    for (int level = 0; level < levels; ++level) {
        const double refine = 0.5 * std::pow(2.0, level);
        const auto start = std::chrono::steady_clock::now();
        const IronReactionSource iron(design, alone.Sources(), refine);
        const double seconds = Seconds(start);
        std::vector<FieldSample> got;
        double error = 0, change = 0, sq = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            got.push_back(iron.At(points[i].R, points[i].Z));
            error = std::max(error, std::hypot(got[i].Br - want[i].Br, got[i].Bz - want[i].Bz));
            sq += std::pow(std::hypot(got[i].Br - want[i].Br, got[i].Bz - want[i].Bz), 2);
            if (!previous.empty())
                change = std::max(change, std::hypot(got[i].Br - previous[i].Br, got[i].Bz - previous[i].Bz));
        }
        error /= largest;
        change /= largest;
        const IronSolution& s = iron.Solution();
        std::printf("%5d %6g %9zu %8zu %6d %8.3f %10.3e %10.3e", level + 1, refine, s.Triangles(), s.Unknowns(),
                    s.NewtonIterations(), seconds, error, std::sqrt(sq / double(points.size())) / largest);
        if (previous.empty())
            std::printf("          -      -\n");
        else
            std::printf(" %10.3e %6.2f\n", change, std::log(previousError / error) / std::log(refine / previousRefine));
        std::fflush(stdout);
        if (!previous.empty() && !(error < previousError / 2.5))
            falls = false;
        previous = std::move(got);
        previousError = error;
        previousRefine = refine;
    }
    if (check && !falls) {
        std::fprintf(stderr, "iron-convergence: the error did not fall by 2.5 from one level to the next\n");
        return 1;
    }
    return 0;
}
