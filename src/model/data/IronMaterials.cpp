#include "model/data/IronMaterials.h"

#include "model/data/MagnetDocument.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;

// Typical DC normal magnetisation curves of annealed material, read at round values of H from
// the curves of the soft magnetic materials section of the ASM Metals Handbook, 10th edition,
// vol. 2 (1990), and of IEC 60404-8-4 / EN 10106 typical data for non-oriented electrical steel;
// above the tables' range the points follow B = mu0 H + Js with the saturation polarisation Js
// given there. Values are typical, not guaranteed for a given heat.
const std::vector<IronMaterial>& Library()
{
    static const std::vector<IronMaterial> library = {
        // Annealed commercially pure iron (99.8 % Fe), Js = 2.15 T.
        {"pure-iron",
         {{20, 0.3}, {40, 0.7}, {60, 1.0}, {80, 1.15}, {100, 1.25}, {150, 1.38}, {200, 1.45}, {300, 1.52},
          {500, 1.6}, {1000, 1.7}, {2000, 1.8}, {5000, 1.92}, {10000, 2.0}, {20000, 2.07}, {50000, 2.13},
          {100000, 2.27}, {200000, 2.40}}},
        // Low-carbon steel 1010, annealed, Js = 2.1 T.
        {"steel-1010",
         {{100, 0.25}, {200, 0.7}, {300, 0.95}, {400, 1.1}, {500, 1.2}, {700, 1.31}, {1000, 1.4}, {1500, 1.5},
          {2000, 1.56}, {3000, 1.64}, {5000, 1.74}, {10000, 1.86}, {20000, 1.96}, {50000, 2.07},
          {100000, 2.2}, {200000, 2.34}}},
        // Non-oriented silicon electrical steel (about 3 % Si), Js = 2.0 T.
        {"silicon-steel",
         {{25, 0.3}, {50, 0.75}, {75, 1.0}, {100, 1.1}, {150, 1.2}, {200, 1.26}, {300, 1.33}, {500, 1.4},
          {1000, 1.48}, {2000, 1.55}, {5000, 1.64}, {10000, 1.74}, {20000, 1.85}, {50000, 1.96},
          {100000, 2.07}, {200000, 2.2}}},
        // Cobalt-iron (49 % Co, 2 % V), annealed, Js = 2.35 T.
        {"cobalt-iron",
         {{20, 0.5}, {50, 1.3}, {100, 1.7}, {200, 1.95}, {500, 2.1}, {1000, 2.17}, {2000, 2.21}, {5000, 2.26},
          {10000, 2.3}, {20000, 2.34}, {50000, 2.4}, {100000, 2.47}, {200000, 2.6}}},
        // Soft magnetic ferritic stainless steel (17 % Cr, type 430F), annealed, Js = 1.5 T.
        {"stainless-430",
         {{100, 0.2}, {200, 0.6}, {300, 0.85}, {500, 1.05}, {1000, 1.2}, {2000, 1.3}, {5000, 1.4},
          {10000, 1.46}, {20000, 1.5}, {50000, 1.56}, {100000, 1.63}, {200000, 1.76}}},
    };
    return library;
}

std::string Point(const std::array<double, 2>& p) { return "(" + RoundTripNumber(p[0]) + ", " + RoundTripNumber(p[1]) + ")"; }

std::string Digits(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

}  // namespace

const std::vector<IronMaterial>& IronMaterials() { return Library(); }

const IronMaterial* FindIronMaterial(const std::string& name)
{
    for (const IronMaterial& m : Library())
        if (name == m.Name)
            return &m;
    return nullptr;
}

std::string IronMaterialList()
{
    std::string list;
    for (const IronMaterial& m : Library())
        list += std::string(list.empty() ? "" : ", ") + m.Name;
    return list;
}

std::optional<BHTableProblem> CheckBHTable(const std::vector<std::array<double, 2>>& bh)
{
    if (bh.size() < 2)
        return BHTableProblem{0, "the table has " + std::to_string(bh.size()) + " points; it needs at least two"};
    std::array<double, 2> before{0, 0};
    for (std::size_t i = 0; i < bh.size(); ++i) {
        const auto& p = bh[i];
        const std::string at = "point " + std::to_string(i + 1) + " " + Point(p) + ": ";
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || p[0] < 0 || p[1] < 0)
            return BHTableProblem{i + 1, at + "H and B must be finite and not negative"};
        if (i == 0 && p[0] == 0 && p[1] == 0)
            continue;
        if (!(p[0] > before[0] && p[1] > before[1]))
            return BHTableProblem{i + 1, at + "H and B must both increase from the point before"};
        if (p[1] > 1e5 || p[0] > 1e12)
            return BHTableProblem{i + 1, at + "out of range (B in T, H in A/m)"};
        // The step's permeability: below 1 the iron would weaken the field (no soft iron does;
        // rounded saturation points may dip to 0.999), above 1e6 past what the solver resolves.
        const double muR = (p[1] - before[1]) / (p[0] - before[0]) / kMu0;
        if (muR < 0.999 || muR > kMaxRelativePermeability)
            return BHTableProblem{i + 1, at + "the step from " + Point(before) + " has a relative permeability dB/dH / mu0 of " +
                                             Digits(muR) + "; it must be from 1 to 1e6"};
        before = p;
    }
    return std::nullopt;
}
