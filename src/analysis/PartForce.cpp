#include "analysis/PartForce.h"

#include "model/sources/Quadrature.h"
#include "model/data/InputError.h"
#include "model/data/Materials.h"
#include "model/parts/Parts.h"
#include "model/data/Cancelled.h"

#include <algorithm>
#include <cmath>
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

class Integrator {
public:
    Integrator(const std::vector<std::shared_ptr<const FieldSource>>& field, std::vector<double> radii,
               std::vector<double> heights, bool stiffness, const ForceIntegration& how)
        : m_field(field), m_stiffness(stiffness), m_how(how), m_radii(std::move(radii)), m_heights(std::move(heights))
    {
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
            switch (e.kind) {
            case Element::Sheet:
                if (e.r1 <= 0)
                    continue;
                v = e.r1 * Along([&](double z) { return br(e.r1, z, gradient); }, e.z1 + dz, e.z2 + dz, m_heights);
                break;
            case Element::Disc:
                v = Along([&](double r) { return r * br(r, e.z1 + dz, gradient); }, e.r1, e.r2, m_radii);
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
    const Integrator integrator(field, std::move(radii), std::move(heights), stiffness, how);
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
    return PartForceIn(fixed.Sources(), std::move(radii), std::move(heights), movingParts, dz, stiffness);
}

PartForce PartForceAt(const Design& design, const std::vector<int>& moving, double dz, bool stiffness,
                      SolverKind solver)
{
    const int count = static_cast<int>(design.Parts.size());
    std::vector<bool> isMoving(design.Parts.size(), false);
    for (int i : moving) {
        if (i < 0 || i >= count)
            throw InputError("part " + std::to_string(i + 1) + " does not exist (the design has " +
                             std::to_string(count) + ")");
        isMoving[static_cast<std::size_t>(i)] = true;
    }
    if (moving.empty())
        throw InputError("no moving part");
    Design fixedParts = design, movingParts = design;
    fixedParts.Parts.clear();
    movingParts.Parts.clear();
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        (isMoving[i] ? movingParts : fixedParts).Parts.push_back(design.Parts[i]);
    if (fixedParts.Parts.empty())
        throw InputError("every part moves: nothing is left to push against");
    const FieldEvaluator fixed(fixedParts, solver);
    return PartForceAt(fixed, movingParts, dz, stiffness);
}
