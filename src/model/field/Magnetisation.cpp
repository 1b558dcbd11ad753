#include "model/field/Magnetisation.h"

#include "model/parts/Parts.h"

#include <cmath>
#include <numbers>

MagnetisationValue MagnetisationAt(const Design& design, double r, double z)
{
    MagnetisationValue m;
    const PartContext context = ContextOf(design);
    for (const Part& p : design.Parts) {
        const MagnetisationValue part = MagnetisationOf(p, context, std::abs(r), z);
        m.Mr += part.Mr;
        m.Mz += part.Mz;
    }
    if (r < 0)
        m.Mr = -m.Mr;
    return m;
}

FieldStrength FieldStrengthOf(double br, double bz, const MagnetisationValue& m)
{
    // B / mu0 in A/cm: gauss over 0.4 pi; kA/m is A/cm over 10.
    const double perGauss = 1 / (0.4 * std::numbers::pi);
    FieldStrength h;
    h.Hr = (br * perGauss - m.Mr) / 10;
    h.Hz = (bz * perGauss - m.Mz) / 10;
    h.H = std::hypot(h.Hr, h.Hz);
    return h;
}
