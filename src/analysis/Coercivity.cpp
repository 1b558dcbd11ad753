#include "analysis/Coercivity.h"

#include "model/data/Materials.h"

std::optional<double> GradeCoercivity(std::string_view grade, double temperature)
{
    const Material* m = FindMaterial(grade);
    if (!m || m->HcJ <= 0)
        return std::nullopt;
    // The reversible coefficient about 20 degrees C, as the remanence takes its own.
    return m->HcJ * (1 + m->BetaHcJ * (temperature - 20) / 100);
}
