#pragma once
// The questions every kind answers, asked of any part. Each is one std::visit over the part's
// type calling the kind's own function (MagnetKind.h, CoilKind.h, ...); there is no fallback, so a
// kind that lacks an answer does not build.

#include "model/parts/CoilKind.h"
#include "model/parts/IronKind.h"
#include "model/parts/MagnetKind.h"
#include "model/parts/SphereKind.h"

#include <string>
#include <variant>

inline PartKind KindOf(const Part& part)
{
    return std::visit([](const auto& p) { return KindOf(p); }, part);
}
inline const PartKindInfo& KindInfo(const Part& part) { return KindInfo(KindOf(part)); }
inline PartBox BoxOf(const Part& part)
{
    return std::visit([](const auto& p) { return BoxOf(p); }, part);
}
inline PartOutline OutlineOf(const Part& part)
{
    return std::visit([](const auto& p) { return OutlineOf(p); }, part);
}
inline void ShiftZ(Part& part, double dz)
{
    std::visit([dz](auto& p) { ShiftZ(p, dz); }, part);
}
inline int SignOf(const Part& part)
{
    return std::visit([](const auto& p) { return SignOf(p); }, part);
}
inline EquivalentCurrents CurrentsOf(const Part& part, const PartContext& context)
{
    return std::visit([&](const auto& p) { return CurrentsOf(p, context); }, part);
}
inline MagnetisationValue MagnetisationOf(const Part& part, const PartContext& context, double r, double z)
{
    return std::visit([&](const auto& p) { return MagnetisationOf(p, context, r, z); }, part);
}
inline bool Contains(const Part& part, double r, double z)
{
    return std::visit([&](const auto& p) { return Contains(p, r, z); }, part);
}
inline std::optional<MagnetBody> BodyOf(const Part& part)
{
    return std::visit([](const auto& p) { return BodyOf(p); }, part);
}
inline std::optional<CornerList> EditableCornersOf(const Part& part)
{
    return std::visit([](const auto& p) { return EditableCornersOf(p); }, part);
}
inline Part WithCorners(const Part& part, CornerList corners)
{
    return std::visit([&](const auto& p) -> Part { return WithCorners(p, std::move(corners)); }, part);
}
inline std::optional<CornerList> BHTableOf(const Part& part)
{
    return std::visit([](const auto& p) { return BHTableOf(p); }, part);
}
inline Part WithBHTable(const Part& part, CornerList table)
{
    return std::visit([&](const auto& p) -> Part { return WithBHTable(p, std::move(table)); }, part);
}
inline const std::string& NameOf(const Part& part)
{
    return std::visit([](const auto& p) -> const std::string& { return p.Name; }, part);
}

PartContext ContextOf(const Design& design);

// A part in messages of the field and its sources: its kind's label and its name, or its number
// when it has none: "coil \"drive\"", "radially magnetised magnet (part 2)".
std::string KindLabel(const Design& design, std::size_t index);
