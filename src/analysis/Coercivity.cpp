/*
 * Looks a grade up in the material table and scales its HcJ linearly with temperature, a part's
 * own temperature taking precedence over the design's.
 */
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

std::optional<double> PartCoercivity(const MagnetPart& part, double designTemperature)
{
    std::string grade = part.Material;
    // Br is consulted only when no material is typed; a typed name that matches no grade gives no
    // coercivity.
    if (grade.empty() && part.Br) {
        if (const Material* g = MaterialOfNI(NIOfRemanence(*part.Br, Direction::PlusZ)))
            grade = std::string(g->Name);
    }
    if (grade.empty())
        return std::nullopt;
    return GradeCoercivity(grade, part.Temperature.value_or(designTemperature));
}
