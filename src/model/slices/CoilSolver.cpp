/*
 * Sums the Br or Bz terms of a coil's loops at one point. ForEachLoop hands each loop to a lambda,
 * which scales the point by the loop radius into rho and zeta, lets ChooseLoopMethod pick the
 * angle rule, the axis series or no term, and adds the signed result.
 */
#include "model/slices/CoilSolver.h"

#include "model/slices/LoopAxisSeries.h"
#include "model/slices/SliceLoops.h"

#include <cmath>

namespace {

constexpr int kPhiSteps = 20;

}  // namespace

double PhiIntegralCos(double zeta, double rho)
{
    const double h = PI / kPhiSteps;
    auto integrand = [&](double phi) {
        const double c = std::cos(phi);
        // At rho 1 and zeta 0, D is 2 - 2 cos(phi), zero at phi = 0; the midpoint samples start at
        // PI/40, where D is about 0.006.
        const double D = zeta * zeta + 1 + rho * rho - 2 * rho * c;
        return c / std::pow(D, 1.5);
    };
    double sum = integrand(h / 2);
    for (int i = 1; i < kPhiSteps; ++i)
        sum += integrand(h / 2 + i * h);
    return sum * h;
}

double PhiIntegralCos2(double zeta, double rho)
{
    const double h = PI / kPhiSteps;
    auto integrand = [&](double phi) {
        const double c = std::cos(phi);
        const double D = zeta * zeta + 1 + rho * rho - 2 * rho * c;
        return c * c / std::pow(D, 1.5);
    };
    double sum = integrand(h / 2);
    // The SIMD kernels add their samples in this same order; regrouping the sum could change its
    // last bits.
    for (int i = 1; i < kPhiSteps; ++i)
        sum += integrand(h / 2 + i * h);
    return sum * h;
}

double CoilBr(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int /*Nr*/, double NI)
{
    if (r == 0)
        return 0;
    double sum = 0;
    ForEachLoop(Zmin, Zmax, Rmin, Rmax, Nz, [&](double zp, double dz, double R, double sign) {
        // Biot-Savart in gauss, centimetres and amperes carries 1/10; integrating over half the
        // loop doubles it to 1/5.
        const double k = ((dz * NI) / R) / 5;
        const double rho = r / R;
        const double zeta = (z - zp) / R;
        switch (ChooseLoopMethod(rho, zeta)) {
        case LoopMethod::AngleRule:
            sum += (sign * k * zeta) * PhiIntegralCos(zeta, rho);
            break;
        case LoopMethod::AxisSeries:
            sum += (sign * PI * k) * AxisSeriesTerms(rho, zeta).Br;
            break;
        case LoopMethod::Negligible:
            break;
        }
    });
    return sum;
}

double CoilBz(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int /*Nr*/, double NI)
{
    double sum = 0;
    if (r == 0) {
        // On the axis the loop's field has a closed form; no integral is needed.
        ForEachLoop(Zmin, Zmax, Rmin, Rmax, Nz, [&](double zp, double dz, double R, double sign) {
            const double k = ((dz * NI) / R) / 5;
            const double zeta = (z - zp) / R;
            sum += (sign * PI * k) * std::pow(zeta * zeta + 1, -1.5);
        });
        return sum;
    }
    ForEachLoop(Zmin, Zmax, Rmin, Rmax, Nz, [&](double zp, double dz, double R, double sign) {
        const double k = ((dz * NI) / R) / 5;
        const double rho = r / R;
        const double zeta = (z - zp) / R;
        switch (ChooseLoopMethod(rho, zeta)) {
        case LoopMethod::AngleRule: {
            // With A the integral of cos(phi) / sqrt(D), Bz is (1/rho) d(rho A)/d(rho), whose
            // integrand is cos(phi) (zeta^2 + 1 - rho cos(phi)) / (rho D^1.5): hence q I1 - I2.
            const double q = (zeta * zeta + 1) / rho;
            sum += (sign * k) * (q * PhiIntegralCos(zeta, rho) - PhiIntegralCos2(zeta, rho));
            break;
        }
        case LoopMethod::AxisSeries:
            sum += (sign * PI * k) * AxisSeriesTerms(rho, zeta).Bz;
            break;
        // D overflows here, so I1 would be 0 and q possibly infinite, and their product NaN.
        case LoopMethod::Negligible:
            break;
        }
    });
    return sum;
}
