/*
 * Turns the geometry and currents of a design's coils into circuit figures: flux linkages,
 * inductances, and the force and back-EMF constants of one moving coil. Linkages start from an
 * air-core matrix that depends on geometry and turns alone; if the design holds other parts too,
 * their psi is averaged over each winding and added. Without iron, inductances come straight from
 * that matrix. With iron they are differences of linkages between copies of the design that differ
 * in one coil's current, so a magnet's constant share drops out. The constants take another route,
 * from the fixed parts only.
 */
#include "analysis/CoilCircuit.h"

#include "analysis/CoilInductance.h"
#include "analysis/PartForce.h"
#include "model/data/Cancelled.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/FieldSource.h"
#include "model/field/PartSources.h"
#include "model/parts/Parts.h"
#include "model/sources/Quadrature.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

using std::numbers::pi;
constexpr double kTeslaPerGauss = 1e-4;

bool HasIronPart(const Design& design)
{
    return std::any_of(design.Parts.begin(), design.Parts.end(),
                       [](const Part& p) { return KindOf(p) == PartKind::Iron; });
}

// The index counts all parts, not just coils, and must name a coil, since std::get throws on
// another kind. Printed numbers start at 1: index 2 with the name A reads as coil 3 ("A").
std::string CoilLabel(const Design& design, int index)
{
    const auto& c = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(index)]);
    return "coil " + std::to_string(index + 1) + (c.Name.empty() ? "" : " (\"" + c.Name + "\")");
}

// The mean of the psi of `sources` over the coil's cross-section (gauss unit^2): tanh-sinh in z
// of tanh-sinh in r, cut at the other parts' edges (their field is singular there, and may be a
// millimetre from the winding); along the one side of a thin or flat winding.
double MeanFlux(const std::vector<const FieldSource*>& sources, const CoilPart& c, const std::vector<double>& radii,
                const std::vector<double>& heights, double relative, const RunControl& control)
{
    if (sources.empty())
        return 0;
    QuadratureTolerance tol;
    tol.Relative = relative;
    std::vector<double> row;
    auto psiRow = [&](double z, const double* r, std::size_t n, double* y) {
        // Polled once per row of radii, the innermost unit of work, so a raised flag ends a long
        // integral early; the exception unwinds through both nested rules.
        if (control.Cancelled())
            throw Cancelled();
        row.resize(n);
        std::fill(y, y + n, 0.0);
        for (const FieldSource* s : sources) {
            s->FluxRow(z, r, n, row.data());
            for (std::size_t i = 0; i < n; ++i)
                y[i] += row[i];
        }
    };
    auto overR = [&](double z) {
        // A winding of no radial width has one radius to sample, and dividing by its width would
        // be 0 / 0.
        if (c.ROuter == c.RInner) {
            double y = 0;
            psiRow(z, &c.RInner, 1, &y);
            return y;
        }
        return Integrate([&](const double* r, std::size_t n, double* y) { psiRow(z, r, n, y); }, c.RInner, c.ROuter,
                         radii, tol)
                   .Value /
               (c.ROuter - c.RInner);
    };
    if (c.ZTop == c.ZBottom)
        return overR(c.ZBottom);
    return Integrate(
               [&](const double* z, std::size_t n, double* y) {
                   for (std::size_t i = 0; i < n; ++i)
                       y[i] = overR(z[i]);
               },
               c.ZBottom, c.ZTop, heights, tol)
               .Value /
           (c.ZTop - c.ZBottom);
}

// The flux linkages (Wb) of every coil, in CoilIndices order, from the coils' matrix and the
// other sources of an evaluator of `design`.
std::vector<double> FluxLinkages(const Design& design, const std::vector<std::vector<double>>& m,
                                 const RunControl& control)
{
    if (control.Cancelled())
        throw Cancelled();
    const std::vector<int> coils = inductance::CoilIndices(design);
    std::vector<double> lambda(coils.size(), 0.0);
    // Both subscripts of m are positions in `coils`, not part indices. The currents are read from
    // the design passed in, which is why one matrix serves copies with altered currents.
    for (std::size_t j = 0; j < coils.size(); ++j)
        for (std::size_t i = 0; i < coils.size(); ++i)
            lambda[j] += m[i][j] * std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coils[i])]).Current;
    const bool others = coils.size() != design.Parts.size();
    if (!others)
        return lambda;
    // The evaluator gets the whole design, coils included, because the iron's reaction depends on
    // their currents; only afterwards are the windings' own sources left out of the sum.
    const FieldEvaluator field(design, SolverKind::Exact, EvalPath::Fast, SimdLevel::Best,
                               SourcesControl{nullptr, control.Cancel, control.Log});
    // Every source but the coils' own windings (their share is the inductance matrix's): the
    // coils' sources are named by their parts' labels, which say "coil".
    std::set<std::string> coilLabels;
    for (int i : coils)
        coilLabels.insert(KindLabel(design, static_cast<std::size_t>(i)));
    // These pointers are borrowed from `field`, which must outlive the averaging below.
    std::vector<const FieldSource*> rest;
    for (const auto& s : field.Sources())
        if (!coilLabels.count(s->Describe()))
            rest.push_back(s.get());
    const double metres = MetresPer(design.Unit);
    Design nonCoils = design;
    nonCoils.Parts.clear();
    for (const Part& p : design.Parts)
        if (KindOf(p) != PartKind::Coil)
            nonCoils.Parts.push_back(p);
    std::vector<double> radii, heights;
    PartEdges(nonCoils, radii, heights);
    // The iron's reaction is a finite-element field, smooth only within its elements: the rules
    // would halve their pieces to the budget for digits it does not have.
    const double relative = HasIronPart(design) ? 1e-7 : 1e-12;
    for (std::size_t j = 0; j < coils.size(); ++j) {
        const auto& c = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coils[j])]);
        // psi comes in gauss unit^2, hence two factors of metres. In centimetres a mean of 1 gauss
        // cm^2 is 1e-4 * 0.01^2 = 1e-8 Wb, and 100 turns link 2 pi * 100 * 1e-8, about 6.3e-6 Wb.
        lambda[j] += c.Turns * 2 * pi * MeanFlux(rest, c, radii, heights, relative, control) * kTeslaPerGauss *
                     metres * metres;
    }
    return lambda;
}

// The design with coil `index`'s current set to `current`.
Design WithCurrent(Design design, int index, double current)
{
    // The design was taken by value, so the caller's currents stay as they are.
    std::get<CoilPart>(design.Parts[static_cast<std::size_t>(index)]).Current = current;
    return design;
}

}  // namespace

std::vector<double> CoilFluxLinkages(const Design& design, const RunControl& control)
{
    return FluxLinkages(design, inductance::InductanceMatrix(design, 0, control), control);
}

std::vector<std::vector<double>> CoilInductances(const Design& design, const RunControl& control)
{
    if (!HasIronPart(design))
        return inductance::InductanceMatrix(design, 0, control);
    // With iron: column i from the change of every linkage as coil i's current goes from 0 to I_i.
    const std::vector<int> coils = inductance::CoilIndices(design);
    // Computed once and reused for each switched-off copy below, as changing a current leaves it
    // unchanged.
    const auto air = inductance::InductanceMatrix(design, 0, control);
    const std::vector<double> full = FluxLinkages(design, air, control);
    std::vector<std::vector<double>> m(coils.size(), std::vector<double>(coils.size(), 0.0));
    for (std::size_t i = 0; i < coils.size(); ++i) {
        const double current = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coils[i])]).Current;
        // Dividing by this current would fail, so the whole matrix is refused; CoilCircuits only
        // leaves the figure empty and adds a note.
        if (current == 0)
            throw InputError(CoilLabel(design, coils[i]) +
                             ": with iron the inductance is the linkage's change with the coil's current, which "
                             "needs a current other than 0");
        const std::vector<double> off = FluxLinkages(WithCurrent(design, coils[i], 0), air, control);
        // Linkages of 0.5 Wb with the current and 0.2 Wb without it, at 2 A, give 0.15 H. Each
        // column has its own solve, so nothing here forces m[j][i] to equal m[i][j].
        for (std::size_t j = 0; j < coils.size(); ++j)
            m[j][i] = (full[j] - off[j]) / current;
    }
    return m;
}

std::vector<CoilCircuitRow> CoilCircuits(const Design& design, std::vector<std::string>& notes, bool incremental,
                                         const RunControl& control)
{
    const std::vector<int> coils = inductance::CoilIndices(design);
    const bool iron = HasIronPart(design);
    // Throws for a coil of no height, so one flat winding in the design means no rows at all.
    const auto m = inductance::InductanceMatrix(design, 0, control);
    const std::vector<double> lambda = FluxLinkages(design, m, control);
    std::vector<CoilCircuitRow> rows;
    for (std::size_t j = 0; j < coils.size(); ++j) {
        const auto& c = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coils[j])]);
        CoilCircuitRow row;
        row.Part = coils[j];
        row.Name = c.Name;
        row.Turns = c.Turns;
        row.Current = c.Current;
        row.Winding = ComputeWinding(c, design.Unit, design.Temperature);
        if (!row.Winding.Missing.empty())
            notes.push_back(CoilLabel(design, coils[j]) + ": " + row.Winding.Missing);
        row.FluxLinkage = lambda[j];
        if (!iron) {
            row.SelfInductance = m[j][j];
            if (incremental)
                row.IncrementalInductance = m[j][j];
        } else if (c.Current == 0) {
            notes.push_back(CoilLabel(design, coils[j]) +
                            ": with iron the self-inductance needs a current other than 0");
        } else {
            // Only this coil is switched off; the others keep their currents, so the iron stays
            // biased by them and by the magnets.
            const double off = FluxLinkages(WithCurrent(design, coils[j], 0), m, control)[j];
            row.SelfInductance = (lambda[j] - off) / c.Current;
            if (incremental) {
                // The step is a thousandth of the current's size, positive for either sign and
                // never 0 in this branch. At 5 A the solves are at 5.005 and 4.995 A and the
                // difference is divided by 0.01 A.
                const double step = 1e-3 * std::abs(c.Current);
                const double up = FluxLinkages(WithCurrent(design, coils[j], c.Current + step), m, control)[j];
                const double down = FluxLinkages(WithCurrent(design, coils[j], c.Current - step), m, control)[j];
                row.IncrementalInductance = (up - down) / (2 * step);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void CheckCoilConstants(const Design& design, const std::vector<int>& moving)
{
    int coils = 0;
    // The range test comes first so that a bad index is skipped before it reaches Parts. Repeats
    // count again: a list naming the same coil twice is refused as holding 2 coils.
    for (const int i : moving)
        coils += i >= 0 && i < static_cast<int>(design.Parts.size()) &&
                 KindOf(design.Parts[static_cast<std::size_t>(i)]) == PartKind::Coil;
    if (coils != 1)
        throw InputError("the constants are those of one moving coil; the moving parts hold " +
                         std::to_string(coils) + " coils");
}

CoilConstants CoilConstantsAt(const Design& design, const std::vector<int>& moving, double dz)
{
    CheckCoilConstants(design, moving);
    if (HasIronPart(design))
        throw InputError("the force and back-EMF constants in closed form are those of designs without iron");
    std::vector<int> movingCoils;
    for (const int i : moving)
        if (i >= 0 && i < static_cast<int>(design.Parts.size()) &&
            KindOf(design.Parts[static_cast<std::size_t>(i)]) == PartKind::Coil)
            movingCoils.push_back(i);
    if (movingCoils.size() != 1)
        throw InputError("the constants are those of one moving coil; the moving parts hold " +
                         std::to_string(movingCoils.size()) + " coils");
    const int coil = movingCoils[0];
    const CoilPart c = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coil)]);

    // The fixed parts, and the coil alone at 1 A among them.
    Design fixed = design, atUnit = design;
    fixed.Parts.clear();
    atUnit.Parts.clear();
    // Moving parts other than the coil go into neither design, so their field adds nothing to
    // either constant.
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (std::find(moving.begin(), moving.end(), static_cast<int>(i)) == moving.end()) {
            fixed.Parts.push_back(design.Parts[i]);
            atUnit.Parts.push_back(design.Parts[i]);
        }
    CoilPart unit = c;
    // At 1 A the force in newtons is numerically the constant in N/A, whatever the coil's own
    // current, even 0. The coil is appended last, which is how the force call below finds its
    // index.
    unit.Current = 1;
    atUnit.Parts.push_back(unit);
    CoilConstants k;
    // With nothing fixed there is no outside field, and both constants stay 0.
    if (fixed.Parts.empty())
        return k;
    k.KF = PartForceAt(atUnit, {static_cast<int>(atUnit.Parts.size()) - 1}, dz, false).Fz;

    const FieldEvaluator field(fixed, SolverKind::Exact);
    std::vector<double> radii, heights;
    PartEdges(fixed, radii, heights);
    const double metres = MetresPer(design.Unit);
    // The coil is shifted here by hand because `field` holds only parts that stay; the force call
    // above was given dz instead.
    const double z0 = c.ZBottom + dz, z1 = c.ZTop + dz;
    // One factor of metres, not two: psi in unit^2 is divided by a height in units, and r Br
    // carries a single length as well.
    const double scale = c.Turns * 2 * pi * kTeslaPerGauss * metres;
    // The quotient over the height would be 0 / 0 here, so its limit, the derivative of psi at the
    // one height, is used.
    if (c.ZTop == c.ZBottom) {
        // A flat winding: dpsi/dz = -r Br.
        auto rBr = [&](double r) { return r * field.At(r, z0).Br; };
        if (c.ROuter == c.RInner) {
            k.KE = -scale * rBr(c.RInner);
        } else {
            const auto q = Integrate(
                [&](const double* x, std::size_t n, double* y) {
                    for (std::size_t i = 0; i < n; ++i)
                        y[i] = rBr(x[i]);
                },
                c.RInner, c.ROuter, radii);
            k.KE = -scale * q.Value / (c.ROuter - c.RInner);
        }
        return k;
    }
    auto step = [&](double r) { return field.Flux(r, z1) - field.Flux(r, z0); };
    double mean = 0;
    if (c.ROuter == c.RInner) {
        mean = step(c.RInner);
    } else {
        const auto q = Integrate(
            [&](const double* x, std::size_t n, double* y) {
                for (std::size_t i = 0; i < n; ++i)
                    y[i] = step(x[i]);
            },
            c.RInner, c.ROuter, radii);
        mean = q.Value / (c.ROuter - c.RInner);
    }
    // With 100 turns in centimetres the scale is about 6.28e-4; a mean step of 50 gauss cm^2 over
    // a height of 2 cm gives about 0.0157 V s/m.
    k.KE = scale * mean / (c.ZTop - c.ZBottom);
    return k;
}
