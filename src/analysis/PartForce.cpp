#include "analysis/PartForce.h"

#include "model/sources/Quadrature.h"
#include "model/data/InputError.h"
#include "model/data/Materials.h"
#include "model/parts/Parts.h"
#include "model/data/Cancelled.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

// One azimuthal current element of a moving part, in the solvers' convention (current per
// length in A/cm, or its coil equivalent).
struct Element {
    enum Kind { Sheet, Disc, Loop, Area, Shell, Cone } kind;
    double r1, r2, z1, z2;  // the sheet at r1 over z1..z2; the disc at z1 over r1..r2; the shell of radius r1
                            // about z1; the cone from (r1, z1) to (r2, z2); ...
    double k;               // K (sheet, disc), I (loop), J (area), M (shell: K = M sin theta)
};

// The part's equivalent currents as the integrals take them: a winding's uniform density over
// its cross-section, or over a sheet, a disc or a loop when it has no width or height.
void AddElements(const Design& design, const Part& part, std::vector<Element>& out)
{
    for (const CurrentElement& c : CurrentsOf(part, ContextOf(design))) {
        switch (c.Type) {
        case CurrentElement::Sheet: out.push_back({Element::Sheet, c.R1, c.R1, c.Z1, c.Z2, c.Value}); break;
        case CurrentElement::Disc: out.push_back({Element::Disc, c.R1, c.R2, c.Z1, c.Z1, c.Value}); break;
        case CurrentElement::Winding: {
            const double ni = c.Value, dr = c.R2 - c.R1, dz = c.Z2 - c.Z1;
            if (dr > 0 && dz > 0)
                out.push_back({Element::Area, c.R1, c.R2, c.Z1, c.Z2, ni / (dr * dz)});
            else if (dz > 0)
                out.push_back({Element::Sheet, c.R1, c.R1, c.Z1, c.Z2, ni / dz});
            else if (dr > 0)
                out.push_back({Element::Disc, c.R1, c.R2, c.Z1, c.Z1, ni / dr});
            else
                out.push_back({Element::Loop, c.R1, c.R1, c.Z1, c.Z1, ni});
            break;
        }
        case CurrentElement::Shell: out.push_back({Element::Shell, c.R1, c.R1, c.Z1, c.Z1, c.Value}); break;
        case CurrentElement::Cone: out.push_back({Element::Cone, c.R1, c.R2, c.Z1, c.Z2, c.Value}); break;
        }
    }
}

// A fixed part's surface currents as the one-sided limits at contact see them.
struct FixedSurface {
    enum Kind { Disc, Sheet, Loop, Face } kind;  // Face: a winding's end face (no step of its own)
    double r1, r2, z1, z2;  // the disc at z1 over r1..r2; the sheet at r1 over z1..z2; the loop at (r1, z1)
    double k;               // K (disc, sheet), I (loop)
};

std::vector<FixedSurface> FixedSurfaces(const Design& fixed)
{
    std::vector<FixedSurface> out;
    for (const Part& part : fixed.Parts)
        for (const CurrentElement& c : CurrentsOf(part, ContextOf(fixed))) {
            if (c.Value == 0 || c.Type == CurrentElement::Shell || c.Type == CurrentElement::Cone)
                continue;
            const double dr = c.R2 - c.R1, dz = c.Z2 - c.Z1;
            if (c.Type == CurrentElement::Disc)
                out.push_back({FixedSurface::Disc, c.R1, c.R2, c.Z1, c.Z1, c.Value});
            else if (c.Type == CurrentElement::Sheet)
                out.push_back({FixedSurface::Sheet, c.R1, c.R1, c.Z1, c.Z2, c.Value});
            else if (c.Type == CurrentElement::Winding && dr == 0 && dz > 0)
                out.push_back({FixedSurface::Sheet, c.R1, c.R1, c.Z1, c.Z2, c.Value / dz});
            else if (c.Type == CurrentElement::Winding && dz == 0 && dr > 0)
                out.push_back({FixedSurface::Disc, c.R1, c.R2, c.Z1, c.Z1, c.Value / dr});
            else if (c.Type == CurrentElement::Winding && dz == 0)
                out.push_back({FixedSurface::Loop, c.R1, c.R1, c.Z1, c.Z1, c.Value});
            else if (c.Type == CurrentElement::Winding) {
                // A volume current: its field and Bz are continuous across its faces, but on the
                // far side of a face the slope is no longer the field's curl-free one.
                out.push_back({FixedSurface::Face, c.R1, c.R2, c.Z1, c.Z1, 0});
                out.push_back({FixedSurface::Face, c.R1, c.R2, c.Z2, c.Z2, 0});
            }
        }
    return out;
}

// The side the moving parts can go at offset dz: +1 when one sits on a fixed part (their boxes
// share a stretch of radius, the moving one's bottom at the fixed one's top), -1 when one is
// under one, 0 when neither (or both: then none).
int ContactSide(const Design& fixed, const Design& moving, double dz)
{
    bool up = false, down = false;
    for (const Part& m : moving.Parts) {
        const PartBox a = OutlineOf(m).Box;
        for (const Part& f : fixed.Parts) {
            const PartBox b = OutlineOf(f).Box;
            if (!(std::min(a.ROuter, b.ROuter) > std::max(a.RInner, b.RInner)))
                continue;
            up = up || a.ZBottom + dz == b.ZTop;
            down = down || a.ZTop + dz == b.ZBottom;
        }
    }
    return up == down ? 0 : up ? 1 : -1;
}

// Half of mu0 in gauss cm / A: a sheet of current K steps the field along it by mu0 K.
constexpr double kHalfMu0 = 0.2 * std::numbers::pi;

class Integrator {
public:
    Integrator(const std::vector<std::shared_ptr<const FieldSource>>& field, std::vector<double> radii,
               std::vector<double> heights, bool stiffness, const ForceIntegration& how, int side = 0)
        : m_field(field), m_stiffness(stiffness), m_how(how), m_radii(std::move(radii)), m_heights(std::move(heights)),
          m_side(side)
    {
        if (how.Fixed)
            m_fixed = FixedSurfaces(*how.Fixed);
    }

    // The integrals of r Br and of r dBr/dz over the element (times its current).
    void Add(const Element& e, double dz, double& force, double& stiff) const
    {
        auto br = [&](double r, double z, bool gradient) {
            double sum = 0;
            for (const auto& s : m_field)
                sum += gradient ? s->Gradient(r, z).dBr_dz : s->At(r, z).Br;
            return sum;
        };
        auto psi = [&](double r, double z) {
            double sum = 0;
            for (const auto& s : m_field)
                sum += s->Flux(r, z);
            return sum;
        };
        for (int g = 0; g < (m_stiffness ? 2 : 1); ++g) {
            const bool gradient = g == 1;
            double v = 0;
            if (gradient && !m_fixed.empty() && AtContact(e, dz, br, v)) {
                stiff += e.k * v;
                continue;
            }
            switch (e.kind) {
            case Element::Sheet:
                if (e.r1 <= 0)
                    continue;
                // The slope's integral over the height is Br's difference between the ends: two
                // values, where a quadrature of dBr/dz along a fixed edge's radius took minutes.
                if (gradient && EdgeOnRadius(e.r1))
                    v = e.r1 * (br(e.r1, e.z2 + dz, false) - br(e.r1, e.z1 + dz, false));
                else
                    v = e.r1 * Along([&](double z) { return br(e.r1, z, gradient); }, e.z1 + dz, e.z2 + dz, m_heights);
                break;
            case Element::Disc:
                v = Along([&](double r) { return r * br(r, e.z1 + dz, gradient); }, e.r1, e.r2, m_radii);
                // On a fixed disc's plane its Br is the mean of the two sides; the force is the
                // one from the side the parts go.
                if (!gradient)
                    v += DiscSteps(e.r1, e.r2, e.z1 + dz);
                break;
            case Element::Loop:
                v = e.r1 * br(e.r1, e.z1 + dz, gradient);
                break;
            case Element::Cone: {
                // Along the edge, t in [0, 1], cut where it crosses a fixed part's radius or height.
                const double dr = e.r2 - e.r1, dh = e.z2 - e.z1, L = std::hypot(dr, dh);
                std::vector<double> cuts;
                for (double r : m_radii)
                    if (dr != 0)
                        cuts.push_back((r - e.r1) / dr);
                for (double z : m_heights)
                    if (dh != 0)
                        cuts.push_back((z - dz - e.z1) / dh);
                v = L * Along(
                            [&](double t) {
                                const double r = e.r1 + t * dr;
                                return r * br(r, e.z1 + t * dh + dz, gradient);
                            },
                            0, 1, cuts);
                break;
            }
            case Element::Shell: {
                // Over the sphere, K r dl = M sin(theta) R sin(theta) R dtheta; the fixed parts
                // lie outside it, where their field is smooth.
                const double R = e.r1;
                v = Along(
                    [&](double t) {
                        const double s = std::sin(t);
                        return s * s * R * R * br(R * s, e.z1 + dz + R * std::cos(t), gradient);
                    },
                    0, std::numbers::pi, m_none);
                break;
            }
            case Element::Area:
                // Over the height r Br = -d(psi)/dz: the inner integral is a difference of the flux
                // function, which is finite and continuous everywhere (no quadrature of a singular
                // Br, and one evaluation instead of dozens). Likewise the slope's inner integral is
                // Br's difference between the winding's top and bottom, so the stiffness too is one
                // integral over the radius, of the field alone (no fixed current lies inside the
                // winding, where dBr/dz would not be Br's derivative).
                if (!gradient)
                    v = -Along([&](double r) { return psi(r, e.z2 + dz) - psi(r, e.z1 + dz); }, e.r1, e.r2, m_radii);
                else
                    v = Along([&](double r) { return r * (br(r, e.z2 + dz, false) - br(r, e.z1 + dz, false)); }, e.r1,
                              e.r2, m_radii);
                break;
            }
            (gradient ? stiff : force) += e.k * v;
        }
    }

private:
    // Whether a fixed surface current has an edge on the cylinder of radius r: a disc's rim, a
    // sheet's radius, a loop.
    bool EdgeOnRadius(double r) const
    {
        for (const FixedSurface& f : m_fixed)
            if (f.r1 == r || f.r2 == r)
                return true;
        return false;
    }

    // Whether a fixed surface current has an edge or a face at the height z.
    bool Touches(double z) const
    {
        for (const FixedSurface& f : m_fixed)
            if (f.z1 == z || f.z2 == z)
                return true;
        return false;
    }

    // Br at (r, z) from the side the parts go: the fixed discs in the plane z step it by
    // +-mu0 K / 2 inside them, and by half that on their rims (approached along z).
    template <class Br>
    double BrFromSide(Br br, double r, double z) const
    {
        double b = br(r, z, false);
        for (const FixedSurface& f : m_fixed) {
            if (f.kind != FixedSurface::Disc || f.z1 != z)
                continue;
            if (r > f.r1 && r < f.r2)
                b += m_side * kHalfMu0 * f.k;
            else if (r == f.r2 || (f.r1 > 0 && r == f.r1))
                b += m_side * 0.5 * kHalfMu0 * f.k;
        }
        return b;
    }

    // The share of the fixed discs in the plane z over the radii lo..hi of the integral of
    // r Br from the side the parts go (its mean left out).
    double DiscSteps(double lo, double hi, double z) const
    {
        double sum = 0;
        for (const FixedSurface& f : m_fixed) {
            if (f.kind != FixedSurface::Disc || f.z1 != z)
                continue;
            const double a = std::max(lo, f.r1), b = std::min(hi, f.r2);
            if (b > a)
                sum += m_side * kHalfMu0 * f.k * 0.5 * (b - a) * (b + a);
        }
        return sum;
    }

    // Whether an edge of the moving element's current meets a fixed one's: a sheet's end on a
    // fixed sheet's edge circle or loop, a disc's rim on a coplanar fixed disc's rim or loop.
    bool EdgesMeet(const Element& e, double dz) const
    {
        for (const FixedSurface& f : m_fixed) {
            if (e.kind == Element::Sheet && (f.kind == FixedSurface::Sheet || f.kind == FixedSurface::Loop) &&
                f.r1 == e.r1 && (f.z1 == e.z1 + dz || f.z2 == e.z1 + dz || f.z1 == e.z2 + dz || f.z2 == e.z2 + dz))
                return true;
            if (e.kind == Element::Disc && (f.kind == FixedSurface::Disc || f.kind == FixedSurface::Loop) &&
                f.z1 == e.z1 + dz) {
                const auto rim = [&](double r) { return r > 0 && (r == e.r1 || r == e.r2); };
                if (rim(f.r1) || rim(f.r2))
                    return true;
            }
        }
        return false;
    }

    // The slope's integral v over the element where it touches a fixed part (an end or its plane
    // at a fixed current's height): the one-sided forms; false elsewhere, for the plain integral.
    template <class Br>
    bool AtContact(const Element& e, double dz, Br br, double& v) const
    {
        const auto bz = [&](double r, double z) {
            double sum = 0;
            for (const auto& s : m_field)
                sum += s->At(r, z).Bz;
            return sum;
        };
        switch (e.kind) {
        case Element::Sheet: {
            const double lo = e.z1 + dz, hi = e.z2 + dz;
            if (e.r1 <= 0 || (!Touches(lo) && !Touches(hi)))
                return false;
            if (EdgesMeet(e, dz))
                return Infinite(e, dz, v);
            v = e.r1 * (BrFromSide(br, e.r1, hi) - BrFromSide(br, e.r1, lo));
            return true;
        }
        case Element::Disc: {
            const double z = e.z1 + dz;
            if (!Touches(z))
                return false;
            if (EdgesMeet(e, dz))
                return Infinite(e, dz, v);
            // Off the currents dBr/dz = dBz/dr: by parts, [r Bz] over the rims less the integral of
            // Bz (which is continuous across the fixed discs, and bounded by the fixed sheets' ends).
            // A fixed sheet on a rim, present on the side the parts go, steps Bz there: the rim's
            // value is the one from within the disc.
            const auto rimBz = [&](double r, double inward) {
                double b = bz(r, z);
                for (const FixedSurface& f : m_fixed) {
                    if (f.kind != FixedSurface::Sheet || f.r1 != r)
                        continue;
                    const bool present = m_side > 0   ? f.z1 <= z && z < f.z2
                                         : m_side < 0 ? f.z1 < z && z <= f.z2
                                                      : f.z1 < z && z < f.z2;
                    if (present)
                        b -= inward * kHalfMu0 * f.k;
                }
                return b;
            };
            const double top = e.r2 * rimBz(e.r2, -1), bottom = e.r1 > 0 ? e.r1 * rimBz(e.r1, 1) : 0.0;
            v = top - bottom - Along([&](double r) { return bz(r, z); }, e.r1, e.r2, m_radii);
            return true;
        }
        case Element::Area: {
            const double lo = e.z1 + dz, hi = e.z2 + dz;
            if (!Touches(lo) && !Touches(hi))
                return false;
            v = Along([&](double r) { return r * (br(r, hi, false) - br(r, lo, false)); }, e.r1, e.r2, m_radii) +
                DiscSteps(e.r1, e.r2, hi) - DiscSteps(e.r1, e.r2, lo);
            return true;
        }
        default: return false;
        }
    }

    // Where the edges meet the slope grows as the logarithm of the distance: infinite, with the
    // sign it has just off contact on the side the parts go.
    bool Infinite(const Element& e, double dz, double& v) const
    {
        const double size = std::max({std::abs(e.r1), std::abs(e.r2), std::abs(e.z1 + dz), std::abs(e.z2 + dz)});
        const double off = dz + (m_side < 0 ? -1 : 1) * 1e-9 * size;
        double force = 0, slope = 0;
        Integrator plain(m_field, m_radii, m_heights, true, ForceIntegration{m_how.Relative, m_how.Budget, m_how.Cancel});
        plain.Add(e, off, force, slope);
        v = std::copysign(std::numeric_limits<double>::infinity(), e.k * slope) / e.k;
        return true;
    }

    template <class F>
    double Along(F f, double lo, double hi, const std::vector<double>& breaks) const
    {
        const BatchFunction batch = [&](const double* x, std::size_t n, double* y) {
            if (m_how.Cancel && m_how.Cancel->load(std::memory_order_relaxed))
                throw Cancelled();
            for (std::size_t i = 0; i < n; ++i)
                y[i] = f(x[i]);
        };
        QuadratureTolerance tol;
        tol.Relative = m_how.Relative;
        tol.Budget = m_how.Budget;
        return Integrate(batch, lo, hi, breaks, tol).Value;
    }

    const std::vector<std::shared_ptr<const FieldSource>>& m_field;
    bool m_stiffness;
    ForceIntegration m_how;
    std::vector<double> m_radii, m_heights;
    const std::vector<double> m_none;
    int m_side = 0;
    std::vector<FixedSurface> m_fixed;
};

}  // namespace

void PartEdges(const Design& design, std::vector<double>& radii, std::vector<double>& heights)
{
    for (const Part& p : design.Parts) {
        const PartOutline o = OutlineOf(p);
        if (o.Kind == PartOutline::Polygon) {
            for (const auto& corner : o.Corners) {
                radii.push_back(corner[0]);
                heights.push_back(corner[1]);
            }
        } else {
            radii.push_back(o.Box.RInner);
            radii.push_back(o.Box.ROuter);
            heights.push_back(o.Box.ZBottom);
            heights.push_back(o.Box.ZTop);
        }
    }
}

PartForce PartForceIn(const std::vector<std::shared_ptr<const FieldSource>>& field, std::vector<double> radii,
                      std::vector<double> heights, const Design& movingParts, double dz, bool stiffness,
                      const ForceIntegration& how)
{
    std::vector<Element> elements;
    for (const Part& p : movingParts.Parts)
        AddElements(movingParts, p, elements);
    const int side = how.Fixed ? ContactSide(*how.Fixed, movingParts, dz) : 0;
    const Integrator integrator(field, std::move(radii), std::move(heights), stiffness, how, side);
    double force = 0, stiff = 0;
    for (const Element& e : elements)
        integrator.Add(e, dz, force, stiff);
    // Lengths in metres (u each), K in A/m (100 times A/cm), Br in tesla (1e-4 gauss): the force
    // is -2 pi 1e-2 u^2 times the integral; the stiffness per unit length has one u less.
    const double u = MetresPer(movingParts.Unit);
    const double c = 2 * std::numbers::pi * 1e-2 * u * u;
    return {-c * force, c * stiff};
}

PartForce PartForceAt(const FieldEvaluator& fixed, const Design& movingParts, double dz, bool stiffness)
{
    std::vector<double> radii, heights;
    PartEdges(fixed.GetDesign(), radii, heights);
    ForceIntegration how;
    how.Fixed = &fixed.GetDesign();
    return PartForceIn(fixed.Sources(), std::move(radii), std::move(heights), movingParts, dz, stiffness, how);
}

PartForce PartForceAt(const Design& design, const std::vector<int>& moving, double dz, bool stiffness,
                      SolverKind solver)
{
    const int count = static_cast<int>(design.Parts.size());
    std::vector<bool> isMoving(design.Parts.size(), false);
    for (int i : moving) {
        // Indices count from 0 but the message counts from 1. The check has to come before the
        // index is used.
        if (i < 0 || i >= count)
            throw InputError("part " + std::to_string(i + 1) + " does not exist (the design has " +
                             std::to_string(count) + ")");
        // A flag per part makes a repeated index harmless: {2, 2} moves part 2 once.
        isMoving[static_cast<std::size_t>(i)] = true;
    }
    if (moving.empty())
        throw InputError("no moving part");
    // Copying the whole design keeps settings such as the unit and the temperature in both halves;
    // only the parts are then dealt out again, in their old order.
    Design fixedParts = design, movingParts = design;
    fixedParts.Parts.clear();
    movingParts.Parts.clear();
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        (isMoving[i] ? movingParts : fixedParts).Parts.push_back(design.Parts[i]);
    if (fixedParts.Parts.empty())
        throw InputError("every part moves: nothing is left to push against");
    // Built from the fixed parts alone, so the moving parts' own field does not enter the
    // integrals.
    const FieldEvaluator fixed(fixedParts, solver);
    return PartForceAt(fixed, movingParts, dz, stiffness);
}
