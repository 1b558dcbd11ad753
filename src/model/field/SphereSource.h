#pragma once
// A uniformly magnetised sphere (SpherePart), exactly: outside it the field of a point dipole of
// moment M V at its centre, inside the uniform B = (2/3) mu0 M. With B0 = mu0 M (gauss) and
// C = B0 R^3 / 3, at distance rho from the centre (dz = z - Zc):
//   outside  Br = 3 C r dz / rho^5,  Bz = C (3 dz^2 - rho^2) / rho^5,  psi = C r^2 / rho^3
//   inside   Br = 0,                 Bz = 2 B0 / 3,                    psi = B0 r^2 / 3
// which meet in psi on the surface. Exact solver only: the slices have no model of it. On the
// surface itself the outside values are taken.

#include "model/field/FieldSource.h"

class SphereSource final : public FieldSource {
public:
    // `b0`: mu0 M in gauss, + toward +z.
    SphereSource(double centreZ, double radius, double b0, std::string name);

    FieldSample At(double r, double z) const override;
    double Flux(double r, double z) const override;
    FieldGradient Gradient(double r, double z) const override;
    std::string Describe() const override { return m_name; }

private:
    double m_z, m_radius, m_b0, m_c;
    std::string m_name;
};

// The factory of Sources.cpp: one source a sphere.
void MakeSphereSources(const Design& design, const SourceSettings& settings,
                       std::vector<std::shared_ptr<const FieldSource>>& sources);
