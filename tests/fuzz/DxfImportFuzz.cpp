// The DXF import on any text: the input is the drawing, then, after a line "==MAP==", the layer
// mapping file. The import must end and refuse bad input with an InputError that names the file
// (the drawing or the map) first. A design it accepts must be drawn by export-dxf and read back
// through the map it writes as the same design: the same parts, kinds and values, every length
// within 1e-9 of the drawing's size (the drawing's numbers carry 16 decimals, so only drawings of
// a size above 1e-6 are held to it).

#include "FuzzCheck.h"

#include "interop/DxfDesign.h"
#include "model/data/InputError.h"
#include "model/parts/Parts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every length of a design in order, and the design with its lengths set to 0.
std::vector<double> TakeLengths(Design& d)
{
    std::vector<double> out;
    for (Part& part : d.Parts)
        std::visit(
            [&](auto& p) {
                using T = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<T, SpherePart>) {
                    out.insert(out.end(), {p.Z, p.Radius});
                    p.Z = p.Radius = 0;
                } else {
                    if constexpr (!std::is_same_v<T, IronPart>) {
                        out.insert(out.end(), {p.RInner, p.ROuter, p.ZBottom, p.ZTop});
                        p.RInner = p.ROuter = p.ZBottom = p.ZTop = 0;
                    }
                    if constexpr (std::is_same_v<T, IronPart> || std::is_same_v<T, MagnetPart>)
                        for (auto& q : p.Outline) {
                            out.insert(out.end(), {q[0], q[1]});
                            q = {0, 0};
                        }
                }
            },
            part);
    return out;
}

double SizeOf(const Design& d)
{
    double r0 = INFINITY, r1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
    for (const Part& p : d.Parts) {
        const PartBox b = BoxOf(p);
        r0 = std::min(r0, b.RInner), r1 = std::max(r1, b.ROuter);
        z0 = std::min(z0, b.ZBottom), z1 = std::max(z1, b.ZTop);
    }
    return std::hypot(r1 - r0, z1 - z0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> mapText;
    if (const auto at = text.find("\n==MAP==\n"); at != std::string::npos) {
        mapText = text.substr(at + 9);
        text.resize(at + 1);
    }
    const auto dir = ScratchFolder();
    const std::string drawing = (dir / "in.dxf").string(), map = (dir / "in.map").string();
    Write(drawing, text);
    if (mapText)
        Write(map, *mapText);
    // Without a header's unit, millimetres: the parts are then made all the same.
    const std::optional<LengthUnit> unit =
        text.find("$INSUNITS") == std::string::npos ? std::optional(LengthUnit::Millimetre) : std::nullopt;
    DxfImport in;
    try {
        in = ImportDxf(drawing, mapText ? std::optional(map) : std::nullopt, unit, 1e-3);
    } catch (const InputError& e) {
        const std::string m = e.what();
        Require(m.rfind(drawing + ":", 0) == 0 || m.rfind(map + ":", 0) == 0, "a refusal that names no file");
        return 0;
    }
    Require(!in.Result.Parts.empty(), "a design of no parts accepted");
    const double extent = SizeOf(in.Result);
    if (!(extent > 1e-6 && extent < 1e100))
        return 0;

    DxfExport out;
    try {
        out = ExportDxf(in.Result);
    } catch (const InputError& e) {
        // Only what a layer cannot carry; an imported design carries nothing else.
        std::fprintf(stderr, "%s\n", e.what());
        Require(false, "an imported design cannot be drawn");
    }
    const std::string again = (dir / "out.dxf").string(), againMap = (dir / "out.map").string();
    Write(again, out.Dxf);
    Write(againMap, out.Map);
    Design back;
    try {
        back = ImportDxf(again, againMap, std::nullopt, 1e-3).Result;
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Require(false, "an exported drawing does not read back");
    }
    Design first = in.Result;
    // A drawing has no temperature of the design's: read back at the default.
    first.Temperature = back.Temperature;
    const std::vector<double> a = TakeLengths(first), b = TakeLengths(back);
    Require(a.size() == b.size(), "a part's outline changed its number of points");
    for (std::size_t i = 0; i < a.size(); ++i)
        Require(std::abs(a[i] - b[i]) <= 1e-9 * extent, "a length moved in the round trip");
    Require(first == back, "a part's kind or values changed in the round trip");
    return 0;
}
