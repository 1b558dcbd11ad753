#include "analysis/FieldIntegrals.h"

#include "model/data/Cancelled.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/field/Magnetisation.h"
#include "model/field/RecoilMagnets.h"
#include "model/parts/Parts.h"
#include "model/sources/Quadrature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kVacuum = 4e-7 * kPi;  // mu0, H / m

// Nodes and weights on [0, 1]: `uniform` Gauss-Legendre panels, the first and last cut again
// geometrically towards the ends (`levels` times), where the field of a part's edge has its
// logarithmic peak.
struct Rule {
    std::vector<double> T, W;
};

Rule GradedRule(int uniform, int levels, int order = 8)
{
    const double h = 1.0 / uniform;
    std::vector<double> edges{0};
    for (int k = levels; k >= 1; --k)
        edges.push_back(h * std::ldexp(1.0, -k));
    for (int j = 1; j < uniform; ++j)
        edges.push_back(j * h);
    for (int k = 1; k <= levels; ++k)
        edges.push_back(1 - h * std::ldexp(1.0, -k));
    edges.push_back(1);
    std::sort(edges.begin(), edges.end());
    std::vector<double> x, w;
    GaussLegendre(order, x, w);
    Rule rule;
    for (std::size_t p = 0; p + 1 < edges.size(); ++p) {
        const double a = edges[p], b = edges[p + 1];
        for (std::size_t k = 0; k < x.size(); ++k) {
            rule.T.push_back(0.5 * (a + b) + 0.5 * (b - a) * x[k]);
            rule.W.push_back(0.5 * (b - a) * w[k]);
        }
    }
    return rule;
}

bool Finite(double v) { return std::isfinite(v); }

// The design's parts of one sort: the magnets (and spheres) or the coils.
Design PartsOf(const Design& design, bool coils)
{
    Design out = design;
    out.Parts.clear();
    for (const Part& p : design.Parts)
        if ((KindOf(p) == PartKind::Coil) == coils)
            out.Parts.push_back(p);
    out.Lines.reset();
    return out;
}

// Where, as a share of its length, the segment crosses a part's outline: 0, the crossings in
// order, 1.
std::vector<double> OutlineCrossings(const Design& design, double r1, double z1, double r2, double z2)
{
    std::vector<double> cuts{0, 1};
    const double dr = r2 - r1, dz = z2 - z1;
    auto edge = [&](double ar, double az, double br, double bz) {
        // r1 + t dr = ar + u (br - ar), z1 + t dz = az + u (bz - az)
        const double er = br - ar, ez = bz - az, det = dr * -ez - dz * -er;
        if (det == 0)
            return;
        const double t = ((ar - r1) * -ez - (az - z1) * -er) / det;
        const double u = (dr * (az - z1) - dz * (ar - r1)) / det;
        if (t > 0 && t < 1 && u >= 0 && u <= 1)
            cuts.push_back(t);
    };
    for (const Part& part : design.Parts) {
        const PartOutline o = OutlineOf(part);
        if (o.Kind == PartOutline::Circle) {
            // |(r1, z1 - c) + t (dr, dz)| = radius
            const double qa = dr * dr + dz * dz, qb = 2 * (r1 * dr + (z1 - o.CentreZ) * dz),
                         qc = r1 * r1 + (z1 - o.CentreZ) * (z1 - o.CentreZ) - o.Radius * o.Radius;
            const double disc = qb * qb - 4 * qa * qc;
            if (disc > 0)
                for (const double t : {(-qb - std::sqrt(disc)) / (2 * qa), (-qb + std::sqrt(disc)) / (2 * qa)})
                    if (t > 0 && t < 1)
                        cuts.push_back(t);
            continue;
        }
        std::vector<std::array<double, 2>> corners = o.Corners;
        if (o.Kind == PartOutline::Rectangle)
            corners = {{o.Box.RInner, o.Box.ZBottom}, {o.Box.ROuter, o.Box.ZBottom}, {o.Box.ROuter, o.Box.ZTop},
                       {o.Box.RInner, o.Box.ZTop}};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % corners.size()];
            edge(a[0], a[1], b[0], b[1]);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return b - a < 1e-12; }), cuts.end());
    return cuts;
}

void CheckCancel(const RunControl& control)
{
    if (control.Cancelled())
        throw Cancelled("cancelled");
}

}  // namespace

SurfaceFlux FluxThroughSegment(const FieldEvaluator& field, LengthUnit unit, double r1, double z1, double r2,
                               double z2, int panels)
{
    if (!Finite(r1) || !Finite(z1) || !Finite(r2) || !Finite(z2))
        throw InputError("the segment's ends must be finite numbers");
    if (r1 < 0 || r2 < 0)
        throw InputError("the segment's r must not be below 0 (the surface is swept about the axis)");
    const double length = std::hypot(r2 - r1, z2 - z1);
    if (!(length > 0))
        throw InputError("the segment has no length");
    const double m = MetresPer(unit);
    const double tr = (r2 - r1) / length, tz = (z2 - z1) / length;
    SurfaceFlux out;
    // psi is in gauss times the length unit squared.
    out.Flux = 2 * kPi * (field.Flux(r2, z2) - field.Flux(r1, z1)) * 1e-4 * m * m;
    out.Area = kPi * (r1 + r2) * length * m * m;
    out.FluxPerArea = out.Area > 0 ? out.Flux / out.Area : std::nan("");
    // The mean along the segment, in panels between the points where it crosses a part's
    // outline (the field's tangential part jumps there), each graded towards its ends.
    const std::vector<double> cuts = OutlineCrossings(field.GetDesign(), r1, z1, r2, z2);
    const Rule rule = GradedRule(std::max(1, panels), 5);
    double sum = 0;
    for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
        const double a = cuts[p], span = cuts[p + 1] - cuts[p];
        for (std::size_t k = 0; k < rule.T.size(); ++k) {
            const double t = a + span * rule.T[k];
            const FieldSample b = field.At(r1 + t * (r2 - r1), z1 + t * (z2 - z1));
            sum += span * rule.W[k] * (-b.Br * tz + b.Bz * tr);
        }
    }
    out.MeanBn = sum * 1e-4;
    return out;
}

double FieldEnergy(const Design& design, const RunControl& control)
{
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const Part& p = design.Parts[i];
        if (KindOf(p) == PartKind::Iron)
            throw InputError("the field energy is computed for designs without iron: " + PartLabel(design, i) +
                             " is iron");
        if (KindOf(p) != PartKind::Coil && OutlineOf(p).Kind == PartOutline::Polygon)
            throw InputError("the field energy is computed for magnets of a rectangular or round cross-section: " +
                             PartLabel(design, i) + " is a polygon");
    }
    if (SolvesRecoil(design))
        throw InputError("the field energy is computed for rigid magnets: this design solves their recoil");
    const double m = MetresPer(design.Unit);
    const Rule edge = GradedRule(8, 7), outer = GradedRule(8, 0);
    double energy = 0;

    // The magnets: -(mu0 / 2) int M . H dV with H of the magnets alone.
    const Design magnets = PartsOf(design, false);
    if (!magnets.Parts.empty()) {
        const FieldEvaluator field(magnets, SolverKind::Exact, EvalPath::Plain);
        for (const Part& part : magnets.Parts) {
            const PartOutline shape = OutlineOf(part);
            double sum = 0;  // of M . H r dr dz, in A/m A/m and the length unit cubed
            auto add = [&](double r, double z, double weight) {
                const MagnetisationValue mv = MagnetisationAt(magnets, r, z);
                const FieldSample b = field.At(r, z);
                const FieldStrength h = FieldStrengthOf(b.Br, b.Bz, mv);
                sum += weight * r * (mv.Mr * 100 * h.Hr * 1000 + mv.Mz * 100 * h.Hz * 1000);
            };
            if (shape.Kind == PartOutline::Circle) {
                // A sphere: polar about its centre, rho graded towards its surface.
                for (std::size_t i = 0; i < edge.T.size(); ++i) {
                    CheckCancel(control);
                    const double rho = shape.Radius * (0.5 + 0.5 * edge.T[i]), wr = 0.5 * shape.Radius * edge.W[i];
                    for (std::size_t j = 0; j < outer.T.size(); ++j) {
                        const double theta = kPi * outer.T[j];
                        add(rho * std::sin(theta), shape.CentreZ + rho * std::cos(theta), wr * kPi * outer.W[j] * rho);
                    }
                }
                // The inner half of rho, where nothing peaks.
                for (std::size_t i = 0; i < outer.T.size(); ++i) {
                    const double rho = 0.5 * shape.Radius * outer.T[i], wr = 0.5 * shape.Radius * outer.W[i];
                    for (std::size_t j = 0; j < outer.T.size(); ++j) {
                        const double theta = kPi * outer.T[j];
                        add(rho * std::sin(theta), shape.CentreZ + rho * std::cos(theta), wr * kPi * outer.W[j] * rho);
                    }
                }
            } else {
                const PartBox b = shape.Box;
                const double dr = b.ROuter - b.RInner, dz = b.ZTop - b.ZBottom;
                for (std::size_t i = 0; i < edge.T.size(); ++i) {
                    CheckCancel(control);
                    for (std::size_t j = 0; j < edge.T.size(); ++j)
                        add(b.RInner + dr * edge.T[i], b.ZBottom + dz * edge.T[j], dr * dz * edge.W[i] * edge.W[j]);
                }
            }
            energy += -0.5 * kVacuum * 2 * kPi * sum * m * m * m;
        }
    }

    // The coils: (1 / 2) int J A dV = pi int J psi dr dz, psi of the coils alone.
    const Design coils = PartsOf(design, true);
    if (!coils.Parts.empty()) {
        const FieldEvaluator field(coils, SolverKind::Exact, EvalPath::Plain);
        for (const Part& part : coils.Parts) {
            const auto& c = std::get<CoilPart>(part);
            const double dr = c.ROuter - c.RInner, dz = c.ZTop - c.ZBottom;
            if (!(dr > 0) || !(dz > 0) || c.Current == 0 || c.Turns == 0)
                continue;
            const double j = c.Turns * c.Current / (dr * dz * m * m);  // A/m^2
            double sum = 0;  // of psi dr dz: gauss, the length unit to the fourth
            for (std::size_t a = 0; a < edge.T.size(); ++a) {
                CheckCancel(control);
                for (std::size_t b = 0; b < edge.T.size(); ++b)
                    sum += edge.W[a] * edge.W[b] * field.Flux(c.RInner + dr * edge.T[a], c.ZBottom + dz * edge.T[b]);
            }
            energy += kPi * j * sum * dr * dz * 1e-4 * m * m * m * m;
        }
    }
    return energy;
}
