/*
 * Turns one parsed table into an IronPart, or throws at the first problem with the file and line
 * to look at. The loop in ReadIronPart converts each key on its own through IronReader; rules that
 * span several keys wait until the loop has seen the whole table. A rectangle given by r and z
 * becomes four corners, so both forms pass through the same CheckOutline call at the end.
 */
#include "model/data/IronPartReader.h"

#include "model/data/InputError.h"
#include "model/data/IronOutline.h"

#include <algorithm>
#include <cmath>

namespace {

class IronReader {
public:
    explicit IronReader(const std::string& file) : m_file(file) {}

    // Being noreturn lets the value functions end in a call to it without a return statement.
    [[noreturn]] void Fail(const toml::node& at, const std::string& key, const std::string& message) const
    {
        const long long line = std::max<long long>(1, at.source().begin.line);
        throw InputError(m_file + ":" + std::to_string(line) + ": " + key + ": " + message);
    }

    double Number(const toml::node& n, const std::string& key) const
    {
        // An integer such as 1000 converts to double here. TOML also allows inf and nan, hence the
        // finite test.
        if (const auto v = n.value<double>())
            if (std::isfinite(*v))
                return *v;
        Fail(n, key, "expected a finite number");
    }

    // A list of [a, b] pairs.
    std::vector<std::array<double, 2>> Pairs(const toml::node& n, const std::string& key) const
    {
        const toml::array* list = n.as_array();
        if (!list)
            Fail(n, key, "expected a list of pairs [[a, b], ...]");
        std::vector<std::array<double, 2>> out;
        for (const toml::node& item : *list) {
            // The pairs stored so far give the position: with two in the list, a bad item is
            // reported as point 3.
            const toml::array* pair = item.as_array();
            if (!pair || pair->size() != 2)
                Fail(item, key, "point " + std::to_string(out.size() + 1) + ": expected a pair [a, b]");
            out.push_back({Number(*pair->get(0), key), Number(*pair->get(1), key)});
        }
        return out;
    }

    std::array<double, 2> Range(const toml::node& n, const std::string& key, const char* what) const
    {
        const toml::array* list = n.as_array();
        if (!list || list->size() != 2)
            Fail(n, key, std::string("expected [") + what + "]");
        const std::array<double, 2> v{Number(*list->get(0), key), Number(*list->get(1), key)};
        // Equal ends are refused as well, so a range has a positive width.
        if (!(v[1] > v[0]))
            Fail(n, key, std::string("expected [") + what + "] with the second larger");
        return v;
    }

private:
    // A reference, not a copy: the string must outlive the reader, as it does for the local one in
    // ReadIronPart.
    const std::string& m_file;
};

}  // namespace

IronPart ReadIronPart(const toml::table& table, const std::string& fileName)
{
    const IronReader in(fileName);
    IronPart part;
    std::optional<std::array<double, 2>> r, z;
    // Serves both as the sign that the key was given and as the place to report. An empty list
    // still sets it, and CheckOutline then refuses the 0 points.
    const toml::node* outline = nullptr;
    for (const auto& [key, value] : table) {
        const std::string k(key.str());
        if (k == "name") {
            const auto s = value.value<std::string>();
            if (!s)
                in.Fail(value, k, "expected a string");
            part.Name = *s;
        } else if (k == "outline") {
            outline = &value;
            part.Outline = in.Pairs(value, k);
        } else if (k == "r") {
            r = in.Range(value, k, "inner, outer");
        } else if (k == "z") {
            z = in.Range(value, k, "bottom, top");
        } else if (k == "mu_r") {
            part.MuR = in.Number(value, k);
            if (*part.MuR < 1)
                in.Fail(value, k, "expected a relative permeability >= 1");
        } else if (k == "material") {
            const auto s = value.value<std::string>();
            // An empty name must fail here, because the count of material kinds below takes an
            // empty string as not given.
            if (!s || s->empty())
                in.Fail(value, k, "expected the name of a B-H curve");
            part.Material = *s;
        } else if (k == "bh") {
            part.BH = in.Pairs(value, k);
            // This also stops an empty list, which the count below would take for an absent key.
            if (part.BH.size() < 2)
                in.Fail(value, k, "expected at least two [H, B] points");
        } else {
            // Refusing unknown keys keeps a misspelt one from being silently ignored.
            in.Fail(value, k, "unknown key in [[iron]] (known: name, outline, r, z, mu_r, material, bh)");
        }
    }
    const std::string label = "[[iron]]" + (part.Name.empty() ? std::string() : " \"" + part.Name + "\"");
    if (outline && (r || z))
        in.Fail(table, "outline", "give either outline or r and z, not both");
    if (!outline) {
        // Names the absent half: with r alone the key reported is z, with neither it is r.
        if (!r || !z)
            in.Fail(table, r ? "z" : "r", "missing in " + label + " (give outline, or r and z)");
        // Counter-clockwise corners: r = [1, 2] and z = [0, 3] give (1, 0), (2, 0), (2, 3), (1,
        // 3).
        part.Outline = {{(*r)[0], (*z)[0]}, {(*r)[1], (*z)[0]}, {(*r)[1], (*z)[1]}, {(*r)[0], (*z)[1]}};
    }
    // The three ways of giving the material exclude each other, so exactly one must be present.
    const int kinds = int(part.MuR.has_value()) + int(!part.Material.empty()) + int(!part.BH.empty());
    if (kinds != 1)
        in.Fail(table, "mu_r", kinds == 0 ? "missing in " + label + " (give mu_r, material or bh)"
                                          : "give only one of mu_r, material and bh");
    try {
        CheckOutline(part.Name, part.Outline);
    } catch (const InputError& e) {
        // CheckOutline knows neither file nor line, so its message is wrapped with the outline's
        // position, or the table's when the corners came from r and z.
        in.Fail(outline ? *outline : static_cast<const toml::node&>(table), outline ? "outline" : "r", e.what());
    }
    return part;
}
