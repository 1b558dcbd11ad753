/*
 * Converts between a design and the contents of a magnet data file, and copies a design into
 * another length unit. The coil table and the line starts take their numbers as they stand in the
 * design's unit, which the document does not record here; that is why the way back asks the caller
 * for it. The coil work itself is done by AxialCoils and DesignOfMagnet.
 */
#include "model/data/DesignConversions.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"


MagnetDocument MagnetDocumentOfDesign(const Design& design, const std::string& where)
{
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const auto* m = std::get_if<MagnetPart>(&design.Parts[i]);
        // Stays empty for a part the table can hold. What passes is exactly what IsPlainAxial
        // accepts, so AxialCoils, which skips other parts silently, drops none below.
        std::string what;
        if (std::holds_alternative<CoilPart>(design.Parts[i]))
            what = "a current coil";
        else if (std::holds_alternative<IronPart>(design.Parts[i]))
            what = "soft iron";
        else if (std::holds_alternative<SpherePart>(design.Parts[i]))
            what = "a magnetised sphere";
        else if (m && !m->Outline.empty())
            what = "a magnet of a polygon cross-section";
        else if (m && m->Angle && !DirectionOfMagnetAngle(*m->Angle))
            what = "a magnet magnetised at an angle";
        else if (m && m->Magnetisation != Direction::PlusZ && m->Magnetisation != Direction::MinusZ)
            what = "a radially magnetised magnet";
        if (!what.empty())
            throw InputError(where + ": " + PartLabel(design, i) + " is " + what +
                             ", which a magnet data file cannot hold (it holds axially magnetised magnets only)");
    }
    MagnetDocument document;
    // The NI is computed at each magnet's temperature, so the grade and the temperature themselves
    // do not survive a round trip.
    document.Coils = AxialCoils(design);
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
        // R sets the count, so Z must hold at least as many values.
        for (std::size_t k = 0; k < document.LineData->R.size(); ++k)
            points.push_back({document.LineData->R[k], document.LineData->Z[k]});
        design.Lines = std::move(points);
    }
    return design;
}

Design DesignInUnit(const Design& design, LengthUnit unit)
{
    // Converts in place, from the unit of the untouched input: out.Unit is already the new one
    // when this runs. From centimetres to millimetres, 2 becomes 20.
    const auto scale = [&](double& v) { v = ConvertLength(v, design.Unit, unit); };
    Design out = design;
    out.Unit = unit;
    for (Part& part : out.Parts)
        std::visit(
            [&](auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, IronPart>) {
                    for (auto& point : p.Outline) {
                        scale(point[0]);
                        scale(point[1]);
                    }
                } else if constexpr (std::is_same_v<P, SpherePart>) {
                    scale(p.Z);
                    scale(p.Radius);
                } else {
                    // Magnets and coils share this branch through their equally named box fields;
                    // a new kind of part without them would not compile here.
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
