#include "analysis/Coercivity.h"

#include "model/data/Materials.h"

namespace {

struct ClassCoercivity {
    double hcj20;  // kA/m at 20 degrees C
    double beta;   // % per K
};

ClassCoercivity ClassOf(const Material& m)
{
    const std::string_view name = m.Name;
    auto endsWith = [&](std::string_view s) { return name.size() >= s.size() && name.substr(name.size() - s.size()) == s; };
    if (m.Family.rfind("Sintered NdFeB", 0) == 0) {
        if (endsWith("EH"))
            return {2388, -0.45};
        if (endsWith("UH"))
            return {1990, -0.5};
        if (endsWith("SH"))
            return {1592, -0.55};
        if (endsWith("H"))
            return {1353, -0.6};
        return {955, -0.6};
    }
    if (m.Family == "Samarium cobalt 1:5")
        return {1194, -0.3};
    if (m.Family == "Samarium cobalt 2:17")
        return {1433, -0.25};
    if (m.Family == "Hard ferrite")
        return {name == "Ferrite Y30" ? 235.0 : 200.0, 0.3};  // ferrite's HcJ rises with temperature
    return {name.find("compression") != std::string_view::npos ? 720.0 : 640.0, -0.4};
}

}  // namespace

std::optional<double> GradeCoercivity(std::string_view grade, double temperature)
{
    const Material* m = FindMaterial(grade);
    if (!m)
        return std::nullopt;
    const ClassCoercivity c = ClassOf(*m);
    return c.hcj20 * (1 + c.beta * (temperature - 20) / 100);
}
