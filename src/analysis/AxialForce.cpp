#include "analysis/AxialForce.h"

#include "analysis/CsvOutput.h"
#include "model/sources/Quadrature.h"
#include "model/data/InputError.h"
#include "infra/ParallelInOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The integral of Br is summed to this fraction of the integral of |Br|: four orders of
// magnitude inside what a force curve promises, so that the two halves of an action and
// reaction agree to far better than 1e-10.
constexpr double kRelativeTolerance = 1e-13;
// Br carries rounding noise of a few units in the last place of 0.4 pi NI (each loop's share
// for the slices); a change between levels below that is noise, not a sign of an unsettled sum.
constexpr double kNoiseUlps = 16;
// Shifted ends that overlap by less than this fraction of their size touch: offsets and ends
// carry rounding of their own.
constexpr double kTouchFraction = 1e-12;

bool HasCurrent(const Coil& c) { return c.Zmax > c.Zmin && c.NI != 0 && (c.Rmin != 0 || c.Rmax != 0); }

// Whether the cross-sections of m (shifted by dz) and f share a positive area.
bool Overlap(const Coil& m, double dz, const Coil& f)
{
    const double r = std::min(std::max(m.Rmin, m.Rmax), std::max(f.Rmin, f.Rmax)) -
                     std::max(std::min(m.Rmin, m.Rmax), std::min(f.Rmin, f.Rmax));
    if (!(r > 0) || !(m.Zmax > m.Zmin) || !(f.Zmax > f.Zmin))
        return false;
    const double lo = std::max(m.Zmin + dz, f.Zmin), hi = std::min(m.Zmax + dz, f.Zmax);
    const double size =
        std::max({std::abs(m.Zmin), std::abs(m.Zmax), std::abs(dz), std::abs(f.Zmin), std::abs(f.Zmax)});
    return hi - lo > kTouchFraction * size;
}

// Which coils move, by index; the list must be valid.
std::vector<bool> MovingMask(const Magnet& magnet, const std::vector<int>& moving)
{
    std::vector<bool> mask(magnet.Coils.size(), false);
    for (int i : moving)
        mask[static_cast<std::size_t>(i)] = true;
    return mask;
}

}  // namespace

void CheckMovingCoils(const Magnet& magnet, const std::vector<int>& moving)
{
    const int count = static_cast<int>(magnet.Coils.size());
    if (moving.empty())
        throw InputError("no moving coil given");
    std::vector<bool> named(magnet.Coils.size(), false);
    for (int i : moving) {
        if (i < 0 || i >= count)
            throw InputError("there is no coil " + std::to_string(static_cast<long long>(i) + 1) + ": the magnet has " +
                             std::to_string(count) + (count == 1 ? " coil" : " coils"));
        named[static_cast<std::size_t>(i)] = true;
    }
    if (std::find(named.begin(), named.end(), false) == named.end())
        throw InputError("every coil is moving: at least one must stay fixed to push on them");
}

void CheckOffsets(const Magnet& magnet, const std::vector<int>& moving, const std::vector<double>& offsets)
{
    const std::vector<bool> isMoving = MovingMask(magnet, moving);
    const std::size_t count = magnet.Coils.size();
    for (double dz : offsets) {
        if (!std::isfinite(dz))
            throw InputError("offset " + ShortestNumber(dz) + " is not a finite number");
        for (std::size_t m = 0; m < count; ++m) {
            if (!isMoving[m])
                continue;
            const Coil& c = magnet.Coils[m];
            if (!std::isfinite(c.Zmin + dz) || !std::isfinite(c.Zmax + dz))
                throw InputError("offset " + ShortestNumber(dz) + " carries coil " + std::to_string(m + 1) +
                                 " beyond the finite numbers");
            for (std::size_t f = 0; f < count; ++f) {
                if (!isMoving[f] && Overlap(c, dz, magnet.Coils[f]))
                    throw InputError("at offset " + ShortestNumber(dz) + ", moving coil " + std::to_string(m + 1) +
                                     " overlaps fixed coil " + std::to_string(f + 1) +
                                     " (their cross-sections share an area; touching is allowed)");
            }
        }
    }
}

void CheckAxialForce(const Magnet& magnet, const AxialForceInput& input)
{
    CheckMovingCoils(magnet, input.Moving);
    if (!(input.MetresPerUnit > 0) || !std::isfinite(input.MetresPerUnit))
        throw InputError("the length unit must be a positive number of metres");
    CheckOffsets(magnet, input.Moving, input.Offsets);
}

double AxialForceAt(const FieldEvaluator& fixed, const std::vector<Coil>& moving, double dz, double metresPerUnit)
{
    // The ends of the fixed coils: Br is singular on their edge circles.
    std::vector<double> ends;
    double scale = 0;  // the size of Br's rounding noise
    for (const Coil& c : fixed.GetMagnet().Coils) {
        if (!HasCurrent(c))
            continue;
        ends.push_back(c.Zmin);
        ends.push_back(c.Zmax);
        const int loops = fixed.Solver() == SolverKind::Slices ? std::max(1, c.Nz) : 1;
        scale += 0.4 * std::numbers::pi * std::abs(c.NI) * loops;
    }

    std::vector<double> r;
    std::vector<FieldSample> samples;
    double radius = 0;
    const BatchFunction br = [&](const double* z, std::size_t n, double* y) {
        r.assign(n, radius);
        samples.resize(n);
        fixed.Batch(r.data(), z, n, samples.data());
        for (std::size_t i = 0; i < n; ++i)
            y[i] = samples[i].Br;
    };

    double sum = 0;  // of a K times the integral of Br, over the sheets
    for (const Coil& c : moving) {
        if (!HasCurrent(c))
            continue;
        const double lo = c.Zmin + dz, hi = c.Zmax + dz;
        QuadratureTolerance tol;
        tol.Relative = kRelativeTolerance;
        tol.Absolute = kNoiseUlps * std::numeric_limits<double>::epsilon() * scale * (hi - lo);
        // Inner sheet first, then the outer one, as the solvers add them.
        const double sheets[2][2] = {{c.Rmin, -c.NI}, {c.Rmax, c.NI}};
        for (const auto& sheet : sheets) {
            radius = std::abs(sheet[0]);
            if (radius == 0)
                continue;
            sum += radius * sheet[1] * Integrate(br, lo, hi, ends, tol).Value;
        }
    }
    // Lengths in metres (u each), K in A/m (100 NI), Br in tesla (1e-4 gauss).
    return -2 * std::numbers::pi * 1e-2 * metresPerUnit * metresPerUnit * sum;
}

SplitCoils SplitMoving(const Magnet& magnet, const std::vector<int>& moving)
{
    const std::vector<bool> isMoving = MovingMask(magnet, moving);
    SplitCoils split;
    for (std::size_t i = 0; i < magnet.Coils.size(); ++i)
        (isMoving[i] ? split.Moving : split.Fixed.Coils).push_back(magnet.Coils[i]);
    return split;
}

RunOutcome ComputeAxialForce(const FieldEvaluator& fixed, const std::vector<Coil>& moving,
                             const std::vector<double>& offsets, double metresPerUnit, const RunControl& control,
                             std::vector<double>& fz)
{
    const int count = static_cast<int>(offsets.size());
    fz.assign(offsets.size(), 0.0);
    const bool complete = ParallelInOrder::Run(
        count, RunThreadCount(control.Threads),
        [&](int i, int) {
            const auto k = static_cast<std::size_t>(i);
            fz[k] = AxialForceAt(fixed, moving, offsets[k], metresPerUnit);
        },
        [&](int i, int) { control.Report(static_cast<double>(i + 1) / count); }, [&] { return control.Cancelled(); });
    return complete ? RunOutcome::Done : RunOutcome::Cancelled;
}

std::vector<double> EvenOffsets(double from, double to, int steps)
{
    std::vector<double> offsets(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i)
        offsets[static_cast<std::size_t>(i)] = std::lerp(from, to, static_cast<double>(i) / steps);
    return offsets;
}
