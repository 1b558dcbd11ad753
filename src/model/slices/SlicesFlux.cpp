#include "model/slices/SlicesFlux.h"

#include "model/slices/CoilSolver.h"
#include "model/slices/LoopAxisSeries.h"
#include "model/slices/SliceLoops.h"

#include <cmath>

namespace {

constexpr int kPhiSteps = 20;

}  // namespace

double PhiIntegralFlux(double zeta, double rho)
{
    const double h = PI / kPhiSteps;
    auto integrand = [&](double phi) {
        const double c = std::cos(phi);
        const double D = zeta * zeta + 1 + rho * rho - 2 * rho * c;
        return c / std::sqrt(D);
    };
    double sum = integrand(h / 2);
    for (int i = 1; i < kPhiSteps; ++i)
        sum += integrand(h / 2 + i * h);
    return sum * h;
}

double CoilFlux(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int /*Nr*/, double NI)
{
    const double ra = std::abs(r);
    if (ra == 0)
        return 0;
    double sum = 0;
    // A loop of radius R carrying I = dz NI: psi = r A = (mu0 I / 2 pi) r PhiIntegralFlux, and
    // mu0 / 2 pi = 1/5, so with the slices' k = I / (5 R) it is k R r PhiIntegralFlux.
    ForEachLoop(Zmin, Zmax, Rmin, Rmax, Nz, [&](double zp, double dz, double R, double sign) {
        const double k = ((dz * NI) / R) / 5;
        const double rho = ra / R;
        const double zeta = (z - zp) / R;
        // Near the axis the rule's bias outgrows psi: the series about the axis takes over.
        switch (ChooseLoopFluxMethod(rho, zeta)) {
        case LoopMethod::AngleRule:
            sum += ((sign * k) * (R * ra)) * PhiIntegralFlux(zeta, rho);
            break;
        case LoopMethod::AxisSeries:
            sum += (sign * PI * k) * (R * R) * AxisSeriesTerms(rho, zeta).Psi;
            break;
        case LoopMethod::Negligible:
            break;
        }
    });
    return sum;
}
