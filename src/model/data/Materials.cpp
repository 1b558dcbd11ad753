#include "model/data/Materials.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// Mid-range nominal remanences. The high-temperature variants of a sintered NdFeB grade share
// the remanence range of the plain grade with the same number; they differ in coercivity.
// Columns: name, family, Br (T), maximum working temperature (degrees C), HcJ (kA/m), alpha of
// Br and beta of HcJ (%/K). HcJ is the minimum the grade class guarantees (for sintered NdFeB the
// suffix: none 955, H 1353, SH 1592, UH 1990, EH 2388 kA/m; N50 and N52 876), after the classes
// of IEC 60404-8-1 (magnetically hard materials) and the property tables of the Magnetic
// Materials Producers Association's standard 0100; the temperature coefficients are the usual
// reversible values of each family between 20 and 100 degrees C from the same tables (hard
// ferrite's HcJ rises with temperature: beta > 0). The last column is the relative recoil
// permeability, the typical value those tables and the manufacturers' datasheets give for each
// family (the slope of the straight second-quadrant B-H line over mu0): sintered NdFeB 1.05,
// SmCo 1:5 1.03 and 2:17 1.05 (their tables' range is 1.02 to 1.07), anisotropic hard ferrite
// 1.1 (1.05 to 1.2), bonded NdFeB of isotropic powder 1.2 (1.15 to 1.3).
constexpr Material kMaterials[] = {
    {"N35", "Sintered NdFeB", 1.195, 80, 955, -0.12, -0.60, 1.05},
    {"N38", "Sintered NdFeB", 1.24, 80, 955, -0.12, -0.60, 1.05},
    {"N40", "Sintered NdFeB", 1.275, 80, 955, -0.12, -0.60, 1.05},
    {"N42", "Sintered NdFeB", 1.305, 80, 955, -0.12, -0.60, 1.05},
    {"N45", "Sintered NdFeB", 1.345, 80, 955, -0.12, -0.60, 1.05},
    {"N48", "Sintered NdFeB", 1.395, 80, 955, -0.12, -0.60, 1.05},
    {"N50", "Sintered NdFeB", 1.425, 80, 876, -0.12, -0.60, 1.05},
    {"N52", "Sintered NdFeB", 1.455, 80, 876, -0.12, -0.60, 1.05},
    {"N35H", "Sintered NdFeB, high temperature", 1.195, 120, 1353, -0.12, -0.58, 1.05},
    {"N38H", "Sintered NdFeB, high temperature", 1.24, 120, 1353, -0.12, -0.58, 1.05},
    {"N42H", "Sintered NdFeB, high temperature", 1.305, 120, 1353, -0.12, -0.58, 1.05},
    {"N48H", "Sintered NdFeB, high temperature", 1.395, 120, 1353, -0.12, -0.58, 1.05},
    {"N35SH", "Sintered NdFeB, high temperature", 1.195, 150, 1592, -0.11, -0.55, 1.05},
    {"N38SH", "Sintered NdFeB, high temperature", 1.24, 150, 1592, -0.11, -0.55, 1.05},
    {"N42SH", "Sintered NdFeB, high temperature", 1.305, 150, 1592, -0.11, -0.55, 1.05},
    {"N45SH", "Sintered NdFeB, high temperature", 1.345, 150, 1592, -0.11, -0.55, 1.05},
    {"N33UH", "Sintered NdFeB, high temperature", 1.155, 180, 1990, -0.11, -0.55, 1.05},
    {"N35UH", "Sintered NdFeB, high temperature", 1.195, 180, 1990, -0.11, -0.55, 1.05},
    {"N38UH", "Sintered NdFeB, high temperature", 1.24, 180, 1990, -0.11, -0.55, 1.05},
    {"N30EH", "Sintered NdFeB, high temperature", 1.105, 200, 2388, -0.10, -0.50, 1.05},
    {"N33EH", "Sintered NdFeB, high temperature", 1.155, 200, 2388, -0.10, -0.50, 1.05},
    {"N35EH", "Sintered NdFeB, high temperature", 1.195, 200, 2388, -0.10, -0.50, 1.05},
    {"SmCo 1:5 (18)", "Samarium cobalt 1:5", 0.875, 250, 1194, -0.05, -0.30, 1.03},
    {"SmCo 1:5 (22)", "Samarium cobalt 1:5", 0.94, 250, 1194, -0.05, -0.30, 1.03},
    {"SmCo 2:17 (26)", "Samarium cobalt 2:17", 1.035, 300, 1433, -0.03, -0.20, 1.05},
    {"SmCo 2:17 (30)", "Samarium cobalt 2:17", 1.09, 300, 1433, -0.03, -0.20, 1.05},
    {"SmCo 2:17 (32)", "Samarium cobalt 2:17", 1.115, 300, 1433, -0.03, -0.20, 1.05},
    {"Ferrite Y30", "Hard ferrite", 0.38, 250, 200, -0.20, 0.30, 1.1},
    {"Ferrite Y35", "Hard ferrite", 0.405, 250, 220, -0.20, 0.30, 1.1},
    {"Bonded NdFeB, injection", "Bonded NdFeB", 0.5, 120, 700, -0.11, -0.40, 1.2},
    {"Bonded NdFeB, compression", "Bonded NdFeB", 0.65, 150, 716, -0.13, -0.40, 1.2},
};

// Gauss per tesla over mu0 in these units (0.4 pi): A/cm per tesla of remanence.
constexpr double kGaussPerTesla = 1e4;
constexpr double kMu0 = 0.4 * std::numbers::pi;

}  // namespace

std::span<const Material> Materials() { return kMaterials; }

const Material* FindMaterial(std::string_view name)
{
    for (const Material& m : kMaterials)
        if (m.Name == name)
            return &m;
    return nullptr;
}

double CurieTemperature(const Material& grade)
{
    // The families' usual values: Nd2Fe14B 310 (the high-temperature grades' additions raise it
    // a little; the lowest is kept), SmCo5 720, Sm2Co17 800, strontium ferrite 450, the
    // melt-spun powder of bonded NdFeB 360.
    const std::string_view family = grade.Family;
    if (family.starts_with("Sintered NdFeB"))
        return 310;
    if (family == "Samarium cobalt 1:5")
        return 720;
    if (family == "Samarium cobalt 2:17")
        return 800;
    if (family == "Hard ferrite")
        return 450;
    return 360;  // bonded NdFeB
}

double NIOfRemanence(double br, Direction direction)
{
    const double ni = kGaussPerTesla * br / kMu0;
    return direction == Direction::MinusZ ? -ni : ni;
}

Direction DirectionOfNI(double ni) { return std::signbit(ni) ? Direction::MinusZ : Direction::PlusZ; }

double RemanenceOfNI(double ni)
{
    const double magnitude = std::fabs(ni);
    const double br = magnitude * kMu0 / kGaussPerTesla;
    if (!std::isfinite(br))
        return br;
    // Rounded through decimal text, as a user would have typed it.
    auto rounded = [br](int digits) {
        char text[40];
        const auto end = std::to_chars(text, text + sizeof text, br, std::chars_format::general, digits).ptr;
        double value = br;
        std::from_chars(text, end, value);
        return value;
    };
    for (int digits = 1; digits <= 17; ++digits) {
        const double shown = rounded(digits);
        if (NIOfRemanence(shown, Direction::PlusZ) == magnitude)
            return shown;
    }
    return rounded(15);
}

const Material* MaterialOfNI(double ni)
{
    const double magnitude = std::fabs(ni);
    for (const Material& m : kMaterials)
        if (NIOfRemanence(m.Br, Direction::PlusZ) == magnitude)
            return &m;
    return nullptr;
}
