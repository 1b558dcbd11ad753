/*
 * Turns the parts of a design into solids of revolution and returns the bytes of a STEP or STL
 * file. SolidsOf checks the design, gathers each part's section in the r-z plane, has the
 * Gmsh-based writer put the solids in a temporary folder, reads the file back and removes it. For
 * STEP the parts' names are then patched into the text, which depends on the solids standing in
 * the order of the parts. RevolvedVolume works apart from that path and computes a volume from a
 * section alone.
 */
#include "interop/SolidExport.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/iron/GmshMesher.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Gives the corners as {r, z} without repeating the first at the end; a rectangle runs from its
// inner bottom corner outward and then up.
std::vector<std::array<double, 2>> SolidSectionOf(const Part& part)
{
    const PartOutline o = OutlineOf(part);
    switch (o.Kind) {
    case PartOutline::Polygon:
        return o.Corners;
    case PartOutline::Rectangle:
        return {{o.Box.RInner, o.Box.ZBottom}, {o.Box.ROuter, o.Box.ZBottom}, {o.Box.ROuter, o.Box.ZTop},
                {o.Box.RInner, o.Box.ZTop}};
    case PartOutline::Circle: {
        // The half-disc, from the bottom pole round to the top one.
        const int n = int(std::ceil(M_PI / (2 * std::acos(1 - 1e-4))));
        std::vector<std::array<double, 2>> out;
        for (int k = 0; k <= n; ++k) {
            const double a = -M_PI / 2 + M_PI * k / n;
            // The poles get r = 0 outright, since the cosine of a rounded pi/2 is not exactly zero
            // and the section has to end on the axis.
            out.push_back({k == 0 || k == n ? 0.0 : o.Radius * std::cos(a), o.CentreZ + o.Radius * std::sin(a)});
        }
        return out;
    }
    }
    return {};
}

// Takes the angle in radians. The absolute value makes the direction of the corners irrelevant.
// For r from 1 to 2 and z from 0 to 1 the sum is 9, so a full turn gives 2 pi * 9 / 6 = 3 pi.
double RevolvedVolume(const std::vector<std::array<double, 2>>& section, double angle)
{
    // The integral of r over a polygon: (1/6) sum (r_i + r_j)(r_i z_j - r_j z_i).
    double sum = 0;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const auto& a = section[i];
        const auto& b = section[(i + 1) % section.size()];
        sum += (a[0] + b[0]) * (a[0] * b[1] - b[0] * a[1]);
    }
    return angle * std::abs(sum) / 6;
}

namespace {

// A STEP string: ASCII, its quotes doubled.
std::string StepText(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        // Replacement is per byte, so a two-byte UTF-8 letter becomes two underscores. A backslash
        // goes too, because it starts a control sequence in a STEP string.
        if (c == '\'')
            out += "''";
        else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 || c == '\\')
            out += '_';
        else
            out += c;
    }
    return out;
}

// The writer names no solid: the k-th solid's body, the product it is in and that product's
// occurrence in the assembly take the k-th part's name (the writer keeps the parts' order).
std::string NameSolids(std::string step, const std::vector<SolidSection>& parts)
{
    // Everything before this offset belongs to solids already named; it keeps a later part from
    // matching them again.
    std::size_t at = 0;
    for (const SolidSection& part : parts) {
        const std::string body = "MANIFOLD_SOLID_BREP('',";
        const std::size_t found = step.find(body, at);
        if (found == std::string::npos)
            break;
        const std::string name = StepText(part.Name);
        const std::size_t product = step.rfind("PRODUCT('", found);
        // The body is replaced before the product. The product lies earlier in the text, so its
        // offset stays valid.
        step.replace(found, body.size(), "MANIFOLD_SOLID_BREP('" + name + "',");
        // A product before the offset belongs to an earlier solid and must not be renamed.
        if (product != std::string::npos && product >= at) {
            // PRODUCT('id','name',...: both strings become the part's name.
            const std::size_t idEnd = step.find("','", product + 9);
            const std::size_t nameEnd = idEnd == std::string::npos ? idEnd : step.find("'", idEnd + 3);
            if (nameEnd != std::string::npos && nameEnd < found)
                step.replace(product, nameEnd + 1 - product, "PRODUCT('" + name + "','" + name + "'");
        }
        // Past this solid's body, wherever the replacements moved it.
        at = step.find("MANIFOLD_SOLID_BREP('" + name + "',", product != std::string::npos ? product : 0) + 1;
        // The occurrence of the product in the assembly, whose name a reader shows: ('k','',...
        const std::string use = "NEXT_ASSEMBLY_USAGE_OCCURRENCE('";
        const std::size_t occurrence = step.find(use, at);
        const std::size_t id = occurrence == std::string::npos ? occurrence : step.find("','',", occurrence + use.size());
        // The semicolon test keeps the match inside this one statement; otherwise an empty string
        // of a later entity could receive the name.
        if (id != std::string::npos && step.find(';', occurrence) > id)
            step.replace(id, 5, "','" + name + "',");
    }
    return step;
}

}  // namespace

std::string SolidsOf(const Design& design, double angleDegrees, SolidFormat format)
{
    // Written as a negation so that NaN is refused as well.
    if (!(angleDegrees > 0 && angleDegrees <= 360))
        throw InputError("--angle: expected degrees above 0 and at most 360");
    if (const auto problem = CheckDesign(design))
        throw InputError((problem->Part ? PartLabel(design, *problem->Part) + ": " : std::string()) + problem->Message);
    if (design.Parts.empty())
        throw InputError("the design has no parts to make solids of");
    SolidsInput in;
    in.Angle = angleDegrees * M_PI / 180;
    double size = 0;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const std::string& name = NameOf(design.Parts[i]);
        in.Parts.push_back({name.empty() ? "part " + std::to_string(i + 1) : name, SolidSectionOf(design.Parts[i])});
        const PartBox b = BoxOf(design.Parts[i]);
        // The largest radius or height of a single part, not the extent of the whole assembly.
        // With 40 as the largest, the mesh size is 2.
        size = std::max({size, b.ROuter, b.ZTop - b.ZBottom});
    }
    in.MeshSize = size / 20;
    // An array and not a pointer to a literal, because mkdtemp writes the folder's final name over
    // the X characters.
    char folder[] = "/tmp/morvantm-solids-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        throw InputError("cannot create a temporary folder for the solids");
    // The extension is the only sign of the format that the writer is given here.
    in.Path = std::string(folder) + (format == SolidFormat::Step ? "/solids.step" : "/solids.stl");
    std::string bytes;
    try {
        LoadSolidsWriter()(in);
        std::ifstream file(in.Path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        bytes = text.str();
    } catch (const InputError&) {
        ::unlink(in.Path.c_str());
        ::rmdir(folder);
        // Passed on unchanged, while other exceptions get a prefix below. Each way out removes the
        // file before the folder, as rmdir takes only an empty one.
        throw;
    } catch (const std::exception& e) {
        ::unlink(in.Path.c_str());
        ::rmdir(folder);
        throw InputError(std::string("the solids cannot be made: ") + e.what());
    }
    ::unlink(in.Path.c_str());
    ::rmdir(folder);
    // A file that could not be opened also ends here, since reading it yields no bytes.
    if (bytes.empty())
        throw InputError("the solids cannot be made: Gmsh wrote nothing");
    return format == SolidFormat::Step ? NameSolids(bytes, in.Parts) : bytes;
}
