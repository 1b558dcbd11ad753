/*
 * Default array calls that loop over the virtual At and Flux, so a source that overrides only
 * those two still serves batches and rows. Gradient refuses by throwing InputError with the
 * source's Describe text.
 */
#include "model/field/FieldSource.h"

#include "model/data/InputError.h"

void FieldSource::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = At(r[i], z[i]);
}

void FieldSource::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = At(r[i], z);
}

void FieldSource::FluxRow(double z, const double* r, std::size_t n, double* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Flux(r[i], z);
}

FieldGradient FieldSource::Gradient(double, double) const
{
    throw InputError("the field gradient of " + Describe() + " is not available");
}
