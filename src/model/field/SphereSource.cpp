/*
 * Evaluates the closed-form field, flux and gradient of a uniformly magnetised sphere, and makes
 * one such source for each sphere of a design. Each evaluator measures the point from the sphere's
 * centre and chooses the inside or outside formula by the squared distance. The outside formulas
 * share the dipole constant that the constructor works out once.
 */
#include "model/field/SphereSource.h"

#include "model/data/FieldMagnitude.h"
#include "model/data/InputError.h"
#include "model/parts/Parts.h"

#include <cmath>
#include <numbers>

// With b0 = 12000 and radius 1, m_c is 4000. At the pole the outside formula then gives Bz = 4000
// * (3 - 1) = 8000, equal to the inside value 2 * 12000 / 3.
SphereSource::SphereSource(double centreZ, double radius, double b0, std::string name)
    : m_z(centreZ), m_radius(radius), m_b0(b0), m_c(b0 * radius * radius * radius / 3), m_name(std::move(name))
{
}

FieldSample SphereSource::At(double r, double z) const
{
    const double dz = z - m_z, rho2 = r * r + dz * dz;
    // Also keeps the centre, where rho is 0, away from the divisions below.
    if (rho2 < m_radius * m_radius) {
        const double bz = 2 * m_b0 / 3;
        return {0, bz, std::abs(bz)};
    }
    const double rho = std::sqrt(rho2), inv5 = 1 / (rho2 * rho2 * rho);
    const double br = 3 * m_c * r * dz * inv5, bz = m_c * (3 * dz * dz - rho2) * inv5;
    return {br, bz, FieldMagnitude(br, bz)};
}

double SphereSource::Flux(double r, double z) const
{
    const double dz = z - m_z, rho2 = r * r + dz * dz;
    if (rho2 < m_radius * m_radius)
        return m_b0 * r * r / 3;
    return m_c * r * r / (rho2 * std::sqrt(rho2));
}

FieldGradient SphereSource::Gradient(double r, double z) const
{
    const double dz = z - m_z, rho2 = r * r + dz * dz;
    // The field inside is uniform, so its derivatives are all zero.
    if (rho2 < m_radius * m_radius)
        return {};
    const double rho = std::sqrt(rho2), inv5 = 1 / (rho2 * rho2 * rho), inv7 = inv5 / rho2;
    const double k = 3 * m_c;
    FieldGradient g;
    g.dBr_dr = k * dz * (inv5 - 5 * r * r * inv7);
    g.dBr_dz = k * r * (inv5 - 5 * dz * dz * inv7);
    // No current flows outside the sphere, so the curl of B vanishes there and the two cross
    // derivatives are equal.
    g.dBz_dr = g.dBr_dz;
    g.dBz_dz = k * dz * (3 * inv5 - 5 * dz * dz * inv7);
    return g;
}

void MakeSphereSources(const Design& design, const SourceSettings& settings,
                       std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const auto* s = std::get_if<SpherePart>(&design.Parts[i]);
        if (!s)
            continue;
        const std::string label = KindLabel(design, i);
        // Checked only once a sphere is found, so other designs can still be sliced.
        if (settings.Solver == SolverKind::Slices)
            throw InputError(label + " has no sliced model: use the exact solver");
        // mu0 M in gauss: 0.4 pi gauss per A/cm.
        const double b0 = 0.4 * std::numbers::pi * SignedMagnetisation(*s, design.Temperature);
        sources.push_back(std::make_shared<SphereSource>(s->Z, s->Radius, b0, label));
    }
}
