// B-H tables: the input is the value of an iron part's bh key in a design file. The design must
// read or refuse with its file and line; a table it reads must become a curve or be refused
// naming the part; and a curve must keep its promises at every B from 0 to well past its last
// point: H finite, 0 at B = 0 and never falling (but for rounding), its slope finite and not
// negative, the reluctivities finite and > 0.

#include "FuzzCheck.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/iron/BHCurve.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const std::string text = "format = 1\nunit = \"mm\"\n[[iron]]\nname = \"core\"\n"
                             "outline = [[0, 0], [1, 0], [1, 1]]\nbh = " +
                             std::string(reinterpret_cast<const char*>(data), size) + "\n";
    Design design;
    try {
        design = ParseDesign(text, "fuzz.toml");
    } catch (const InputError& e) {
        Require(std::strncmp(e.what(), "fuzz.toml:", 10) == 0, "a refusal without file and line");
        return 0;
    }
    const auto* iron = design.Parts.empty() ? nullptr : std::get_if<IronPart>(&design.Parts[0]);
    if (!iron || iron->BH.empty())
        return 0;
    BHCurve curve = BHCurve::Linear(1);
    try {
        curve = BHCurve::Table(iron->Name, iron->BH);
    } catch (const InputError& e) {
        Require(std::strstr(e.what(), "core") != nullptr, "a table's refusal does not name the part");
        return 0;
    }
    double last = 0;
    for (const auto& p : iron->BH)
        last = std::max(last, p[1]);
    Require(curve.H(0) == 0, "H is not 0 at B = 0");
    double before = 0;
    for (int k = 0; k <= 400; ++k) {
        const double b = (last > 0 ? last : 1) * 2 * k / 400;
        const double h = curve.H(b);
        Require(std::isfinite(h), "H is not finite");
        Require(h >= before - 1e-12 * before, "H falls as B rises");
        before = h;
        const double slope = curve.DHdB(b), nu = curve.Nu(b), nuDiff = curve.NuDiff(b);
        Require(std::isfinite(slope) && slope >= -1e-9 * std::abs(curve.DHdB(0)), "dH/dB is not finite and >= 0");
        Require(std::isfinite(nu) && nu > 0, "the reluctivity is not finite and > 0");
        Require(std::isfinite(nuDiff) && nuDiff > 0, "the differential reluctivity is not finite and > 0");
    }
    return 0;
}
