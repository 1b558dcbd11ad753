#pragma once
// The quantities a colour map shows besides the field's components: |H|, the demagnetisation
// margin, the gradient of |B| and the force density on soft particles, at the points of a sampled
// grid or at one point (the probe). Each comes in a base unit of its own (QuantityBase); the
// field's components are in gauss as everywhere.

#include "analysis/FieldGrid.h"
#include "analysis/MapValues.h"
#include "model/data/Design.h"
#include "model/field/FieldSource.h"

#include "model/field/FieldEvaluator.h"

#include <functional>
#include <optional>
#include <vector>

// What a quantity's numbers are in: gauss; kA/m; gauss per length unit; T^2/m.
enum class QuantityBase { Gauss, KiloAmperePerMetre, GaussPerLength, TeslaSquaredPerMetre };
QuantityBase BaseOf(MapQuantity q);

// Whether the quantity needs the field's gradient (grid.Gradients).
bool NeedsGradient(MapQuantity q);
// Whether its colour scale is centred on 0 (Br, Bz and the margin).
bool CentredOnZero(MapQuantity q);

// The magnets of a design as the margin needs them, made once for a whole grid.
class MarginZones {
public:
    explicit MarginZones(const Design& design);
    // HcJ + H.M/|M| (kA/m) at (r, z) (r < 0: the point mirrored through the axis, where Br is
    // the mirrored field's), inside a magnet with a grade; none elsewhere. On a magnet's surface
    // H takes half of its M, as MagnetisationAt says.
    std::optional<double> MarginAt(double r, double z, const FieldSample& b) const;

private:
    struct Zone {
        const Part* Section;  // the design's part the zone is
        double Sign;  // +1 along +z or +r
        bool Radial;
        double HcJ;
        double Ur = 0, Uz = 0;  // the unit of M when at an angle (both nonzero)
    };
    const Design& m_design;
    std::vector<Zone> m_zones;
};

// The relative permeability at (r, z): the solved iron's there, 1 in air and in magnets.
using PermeabilityAt = std::function<double(double r, double z)>;
// That of the evaluator's iron; empty without iron.
PermeabilityAt IronPermeability(const FieldEvaluator& field);

// The quantity at one point from the field (and its gradient for the gradient quantities), in its
// base unit; NaN where it has no value. `metres` is the metres per length unit (T^2/m); `muR` the
// relative permeability there (in iron H = B / (mu0 mu_r)).
double QuantityAt(MapQuantity q, const Design& design, const MarginZones& zones, double r, double z,
                  const FieldSample& b, const FieldGradient* gradient, double metres, double muR = 1);

// The quantity at every point of the grid (the point (i, j) at j * Cols + i), in its base unit;
// NaN where it has no value, and everywhere for a gradient quantity when the grid has no gradients.
std::vector<double> QuantityValues(const FieldGrid& grid, MapQuantity q, const Design& design, double metres,
                                   const PermeabilityAt& muR = {});
