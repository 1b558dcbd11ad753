/*
 * Sums the magnetisation of a design's parts at a point and, from that sum and a flux density,
 * forms the field strength H. MagnetisationAt also records the recoil factors and direction that
 * FieldStrengthOf needs, so the two must be given the same point.
 */
#include "model/field/Magnetisation.h"

#include "model/field/RecoilMagnets.h"
#include "model/parts/Parts.h"

#include <cmath>
#include <numbers>

MagnetisationValue MagnetisationAt(const Design& design, double r, double z)
{
    MagnetisationValue m;
    const PartContext context = ContextOf(design);
    const bool recoil = SolvesRecoil(design);
    for (const Part& p : design.Parts) {
        const MagnetisationValue part = MagnetisationOf(p, context, std::abs(r), z);
        m.Mr += part.Mr;
        m.Mz += part.Mz;
        if (recoil && (part.Mr != 0 || part.Mz != 0))
            if (const auto body = BodyOf(p)) {
                m.InverseMuR = 1 / PartRecoilPermeability(body->Material);
                m.InverseMuRAcross = 1 / PartRecoilPermeabilityAcross(body->Material);
                m.Ur = r < 0 ? -body->Ur : body->Ur, m.Uz = body->Uz;
            }
    }
    // The parts were asked at |r|, so the radial component is mirrored here, as Ur is above.
    if (r < 0)
        m.Mr = -m.Mr;
    return m;
}

FieldStrength FieldStrengthOf(double br, double bz, const MagnetisationValue& m)
{
    // B / mu0 in A/cm: gauss over 0.4 pi; kA/m is A/cm over 10.
    const double perGauss = 1 / (0.4 * std::numbers::pi);
    // With no magnetisation and factors of 1, 1.2566 gauss gives 1 A/cm, hence 0.1 kA/m.
    FieldStrength h;
    if (m.InverseMuRAcross == m.InverseMuR) {
        h.Hr = (br * perGauss - m.Mr) / 10 * m.InverseMuR;
        h.Hz = (bz * perGauss - m.Mz) / 10 * m.InverseMuR;
    } else {
        // The recoil tensor: 1/mu_r along the magnetisation's unit, 1/mu_r across across it.
        const double hr = (br * perGauss - m.Mr) / 10, hz = (bz * perGauss - m.Mz) / 10;
        const double n = std::hypot(m.Ur, m.Uz), ur = m.Ur / n, uz = m.Uz / n;
        const double along = hr * ur + hz * uz;
        // For a unit along z, Hr takes the across factor and Hz the along factor.
        h.Hr = m.InverseMuR * along * ur + m.InverseMuRAcross * (hr - along * ur);
        h.Hz = m.InverseMuR * along * uz + m.InverseMuRAcross * (hz - along * uz);
    }
    h.H = std::hypot(h.Hr, h.Hz);
    return h;
}
