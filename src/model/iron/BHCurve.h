#pragma once
// The magnetisation curve of a soft iron: H(B) through the points of a B-H table by a monotone
// cubic (Fritsch-Carlson), so that H, its slope and the reluctivity H/B are continuous and the
// Newton iterations of the solver see a smooth, monotone material. Beyond the last point the
// curve goes on with slope mu0 (the iron saturated); (0, 0) is its first point.

#include <array>
#include <string>
#include <vector>

constexpr double kMu0 = 4e-7 * 3.14159265358979323846;

class BHCurve {
public:
    // A linear iron of relative permeability muR >= 1.
    static BHCurve Linear(double muR);
    // A table of (H in A/m, B in T) points. Refuses, with InputError naming `part` and the point
    // (from 1), fewer than two points, a value that is not finite or negative, and H or B not
    // increasing; (0, 0) is added in front when the table does not start there.
    static BHCurve Table(const std::string& part, const std::vector<std::array<double, 2>>& bh);
    // A material of the built-in library (BuiltInIronMaterials); InputError naming the part and
    // listing the names for an unknown one.
    static BHCurve Material(const std::string& part, const std::string& name);

    bool IsLinear() const { return m_linear; }
    // H (A/m) at |B| = b (T), and dH/dB.
    double H(double b) const;
    double DHdB(double b) const;
    // The relative reluctivity mu0 H / B at b, continuous to b = 0, and its partner mu0 dH/dB.
    double Nu(double b) const;
    double NuDiff(double b) const { return kMu0 * DHdB(b); }
    // The largest slope of the table's chords over mu0 (a linear iron's mu_r).
    double SteepestRelativeSlope() const;

private:
    bool m_linear = true;
    double m_nu = 1;
    std::vector<double> m_b, m_h, m_slope;  // knots B, H and dH/dB there
};

// The names of the built-in B-H curves, in the order the messages list them.
std::vector<std::string> BuiltInIronMaterials();
