/*
 * Converts between designs and magnet documents, and rescales a design to another length unit. The
 * first two directions lean on AxialCoils and DesignOfMagnet for the coils and carry the start
 * points across themselves, as points on one side and parallel R and Z lists on the other.
 */
#include "model/data/DesignConversions.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"

#include <numeric>

MagnetDocument MagnetDocumentOfDesign(const Design& design, const std::string& where)
{
    // Runs before AxialCoils, which skips other kinds without a word; refusing them here keeps a
    // part from vanishing in the conversion.
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const auto* m = std::get_if<MagnetPart>(&design.Parts[i]);
        std::string what;
        if (std::holds_alternative<CoilPart>(design.Parts[i]))
            what = "a current coil";
        else if (std::holds_alternative<IronPart>(design.Parts[i]))
            what = "soft iron";
        else if (m && m->Magnetisation != Direction::PlusZ && m->Magnetisation != Direction::MinusZ)
            what = "a radially magnetised magnet";
        if (!what.empty())
            throw InputError(where + ": " + PartLabel(design, i) + " is " + what +
                             ", which a magnet data file cannot hold (it holds axially magnetised magnets only)");
    }
    MagnetDocument document;
    document.Coils = AxialCoils(design);
    // Lines that are present but empty give a LineData that is present but empty, so the
    // difference from no lines survives.
    if (design.Lines) {
        LineStarts starts;
        for (const auto& p : *design.Lines) {
            starts.R.push_back(p[0]);
            starts.Z.push_back(p[1]);
        }
        document.LineData = std::move(starts);
    }
    return document;
}

Design DesignOfMagnetDocument(const MagnetDocument& document, LengthUnit unit)
{
    Design design = DesignOfMagnet(document.Coils, unit);
    if (document.LineData) {
        std::vector<std::array<double, 2>> points;
        // R sets the count, so Z must be at least as long.
        for (std::size_t k = 0; k < document.LineData->R.size(); ++k)
            points.push_back({document.LineData->R[k], document.LineData->Z[k]});
        design.Lines = std::move(points);
    }
    return design;
}

namespace {

// Micrometres in one unit: whole numbers, so that the scale between two units is a fraction
// of small whole numbers.
long long Micrometres(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimetre:
        return 1000;
    case LengthUnit::Centimetre:
        return 10000;
    case LengthUnit::Metre:
        return 1000000;
    case LengthUnit::Inch:
        return 25400;
    }
    return 10000;
}

}  // namespace

Design DesignInUnit(const Design& design, LengthUnit unit)
{
    const long long from = Micrometres(design.Unit), to = Micrometres(unit);
    // Reduced to lowest terms: cm to mm is 10/1, mm to m is 1/1000, inch to cm is 25400/10000 =
    // 127/50. The last has neither term equal to 1 and takes a multiplication and a division.
    const long long g = std::gcd(from, to);
    const double num = static_cast<double>(from / g), den = static_cast<double>(to / g);
    // One rounding where the scale is a whole number or its inverse (cm to mm, mm to m).
    const auto scale = [num, den](double& v) {
        if (den == 1)
            v *= num;
        else if (num == 1)
            v /= den;
        else
            v = v * num / den;
    };
    Design out = design;
    out.Unit = unit;
    for (Part& part : out.Parts)
        std::visit(
            [&](auto& p) {
                using P = std::decay_t<decltype(p)>;
                // Iron has an outline in place of the four lengths. Its B-H pairs are field values
                // and stay unscaled. A new kind of part lands in the other branch and must have
                // those four members to compile.
                if constexpr (std::is_same_v<P, IronPart>) {
                    for (auto& point : p.Outline) {
                        scale(point[0]);
                        scale(point[1]);
                    }
                } else {
                    scale(p.RInner);
                    scale(p.ROuter);
                    scale(p.ZBottom);
                    scale(p.ZTop);
                }
            },
            part);
    if (out.Lines)
        for (auto& point : *out.Lines) {
            scale(point[0]);
            scale(point[1]);
        }
    return out;
}
