#include "model/parts/MagnetKind.h"

#include "model/data/IronOutline.h"
#include "model/data/Materials.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// 1 inside, 1/2 on the boundary, 0 outside [lo, hi].
double Inside(double x, double lo, double hi)
{
    if (x > lo && x < hi)
        return 1;
    return x == lo || x == hi ? 0.5 : 0;
}

// A magnet computed as one of the four words: a rectangle whose angle, if given, is a word's.
bool IsWord(const MagnetPart& part) { return part.Outline.empty() && (!part.Angle || DirectionOfMagnetAngle(*part.Angle)); }

// The unit of M, (r, z): the words' exactly, cos and sin of the angle otherwise.
std::array<double, 2> UnitOf(const MagnetPart& part)
{
    if (!part.Angle || DirectionOfMagnetAngle(*part.Angle)) {
        switch (part.Magnetisation) {
        case Direction::PlusZ: return {0, 1};
        case Direction::MinusZ: return {0, -1};
        case Direction::PlusR: return {1, 0};
        case Direction::MinusR: return {-1, 0};
        }
    }
    const double a = *part.Angle * std::numbers::pi / 180;
    return {std::sin(a), std::cos(a)};
}

// Whether (r >= 0, z) lies on an edge of the outline, to rounding.
bool OnOutline(const Outline& o, double r, double z)
{
    for (std::size_t i = 0; i < o.size(); ++i) {
        const auto& p = o[i];
        const auto& q = o[(i + 1) % o.size()];
        const double dr = q[0] - p[0], dz = q[1] - p[1];
        const double L2 = dr * dr + dz * dz;
        const double t = ((r - p[0]) * dr + (z - p[1]) * dz) / L2;
        if (t < 0 || t > 1)
            continue;
        const double cross = (r - p[0]) * dz - (z - p[1]) * dr;
        const double scale = std::abs(p[0]) + std::abs(p[1]) + std::abs(q[0]) + std::abs(q[1]);
        if (std::abs(cross) <= 1e-14 * scale * std::sqrt(L2))
            return true;
    }
    return false;
}

// The equivalent currents of the polygon: K = M x n on every edge (n the outward normal), its
// azimuthal part Mz nr - Mr nz; vertical edges as cylindrical sheets and horizontal ones as disc
// sheets (their exact sources), slanted ones as conical sheets. Edges on the axis carry nothing.
EquivalentCurrents PolygonCurrents(const Outline& o, double mr, double mz)
{
    EquivalentCurrents out;
    const double orient = OutlineArea(o) > 0 ? 1 : -1;  // outward normal (dz, -dr) / L when counter-clockwise
    for (std::size_t i = 0; i < o.size(); ++i) {
        const auto& p = o[i];
        const auto& q = o[(i + 1) % o.size()];
        const double dr = q[0] - p[0], dz = q[1] - p[1];
        if (p[0] == 0 && q[0] == 0)
            continue;
        if (dr == 0) {
            const double nr = orient * (dz > 0 ? 1 : -1);
            if (mz != 0)
                out.push_back({CurrentElement::Sheet, p[0], p[0], std::min(p[1], q[1]), std::max(p[1], q[1]), mz * nr});
        } else if (dz == 0) {
            const double nz = orient * (dr > 0 ? -1 : 1);
            if (mr != 0)
                out.push_back({CurrentElement::Disc, std::min(p[0], q[0]), std::max(p[0], q[0]), p[1], p[1], -mr * nz});
        } else {
            const double L = std::hypot(dr, dz);
            const double nr = orient * dz / L, nz = -orient * dr / L;
            const double k = mz * nr - mr * nz;
            if (k != 0)
                out.push_back({CurrentElement::Cone, p[0], q[0], p[1], q[1], k});
        }
    }
    return out;
}

}  // namespace

bool IsRadial(const MagnetPart& part)
{
    return part.Magnetisation == Direction::PlusR || part.Magnetisation == Direction::MinusR;
}

PartKind KindOf(const MagnetPart& part) { return IsPlainAxial(part) ? PartKind::AxialMagnet : PartKind::RadialMagnet; }

PartBox BoxOf(const MagnetPart& part) { return {part.RInner, part.ROuter, part.ZBottom, part.ZTop}; }

PartOutline OutlineOf(const MagnetPart& part)
{
    PartOutline o;
    o.Box = BoxOf(part);
    if (!part.Outline.empty()) {
        o.Kind = PartOutline::Polygon;
        o.Corners = part.Outline;
    }
    return o;
}

void ShiftZ(MagnetPart& part, double dz)
{
    part.ZBottom += dz;
    part.ZTop += dz;
    for (auto& c : part.Outline)
        c[1] += dz;
}

int SignOf(const MagnetPart& part)
{
    if ((part.NI && *part.NI == 0) || (part.Br && *part.Br == 0))
        return 0;
    if (!IsWord(part) && part.Angle) {
        // The sign of its larger component: the arrow a drawing shows along z or r.
        const auto u = UnitOf(part);
        const double big = std::abs(u[1]) >= std::abs(u[0]) ? u[1] : u[0];
        return big >= 0 ? 1 : -1;
    }
    return part.Magnetisation == Direction::PlusZ || part.Magnetisation == Direction::PlusR ? 1 : -1;
}

EquivalentCurrents CurrentsOf(const MagnetPart& part, const PartContext& context)
{
    const double M = NIOfRemanence(PartRemanence(part, context.Temperature), Direction::PlusZ);
    if (!part.Outline.empty()) {
        const auto u = UnitOf(part);
        return PolygonCurrents(part.Outline, M * u[0], M * u[1]);
    }
    if (!IsWord(part)) {
        // At an angle: the axial sheets of M cos and the disc sheets of M sin.
        const auto u = UnitOf(part);
        const double kz = M * u[1], kr = M * u[0];
        return {{CurrentElement::Sheet, part.RInner, part.RInner, part.ZBottom, part.ZTop, -kz},
                {CurrentElement::Sheet, part.ROuter, part.ROuter, part.ZBottom, part.ZTop, kz},
                {CurrentElement::Disc, part.RInner, part.ROuter, part.ZBottom, part.ZBottom, kr},
                {CurrentElement::Disc, part.RInner, part.ROuter, part.ZTop, part.ZTop, -kr}};
    }
    if (IsRadial(part)) {
        // M r x n: +M azimuthally on the bottom face (n = -z), -M on the top face, for +r.
        const double k = part.Magnetisation == Direction::PlusR ? M : -M;
        return {{CurrentElement::Disc, part.RInner, part.ROuter, part.ZBottom, part.ZBottom, k},
                {CurrentElement::Disc, part.RInner, part.ROuter, part.ZTop, part.ZTop, -k}};
    }
    const double k = part.Magnetisation == Direction::PlusZ ? M : -M;
    return {{CurrentElement::Sheet, part.RInner, part.RInner, part.ZBottom, part.ZTop, -k},
            {CurrentElement::Sheet, part.ROuter, part.ROuter, part.ZBottom, part.ZTop, k}};
}

MagnetisationValue MagnetisationOf(const MagnetPart& part, const PartContext& context, double r, double z)
{
    MagnetisationValue m;
    const double rho = std::abs(r);
    double w = 0;
    if (!part.Outline.empty()) {
        w = OnOutline(part.Outline, rho, z) ? 0.5 : InsideOutline(part.Outline, rho, z) ? 1 : 0;
    } else {
        // The axis of a solid cylinder is inside it, not on a surface.
        const double wr = part.RInner == 0 && rho < part.ROuter ? 1 : Inside(rho, part.RInner, part.ROuter);
        w = wr * Inside(z, part.ZBottom, part.ZTop);
    }
    if (w == 0)
        return m;
    const double size = w * NIOfRemanence(PartRemanence(part, context.Temperature), Direction::PlusZ);
    if (!IsWord(part)) {
        const auto u = UnitOf(part);
        m.Mr += size * u[0];
        m.Mz += size * u[1];
        return m;
    }
    switch (part.Magnetisation) {
    case Direction::PlusZ: m.Mz += size; break;
    case Direction::MinusZ: m.Mz -= size; break;
    case Direction::PlusR: m.Mr += size; break;
    case Direction::MinusR: m.Mr -= size; break;
    }
    return m;
}

bool Contains(const MagnetPart& part, double r, double z)
{
    const double rho = std::abs(r);
    if (!part.Outline.empty())
        return InsideOutline(part.Outline, rho, z) || OnOutline(part.Outline, rho, z);
    return rho >= part.RInner && rho <= part.ROuter && z >= part.ZBottom && z <= part.ZTop;
}

std::optional<MagnetBody> BodyOf(const MagnetPart& part)
{
    if (!IsWord(part)) {
        const auto u = UnitOf(part);
        return MagnetBody{part, u[0], u[1]};
    }
    const double sign = part.Magnetisation == Direction::PlusZ || part.Magnetisation == Direction::PlusR ? 1 : -1;
    return IsRadial(part) ? MagnetBody{part, sign, 0} : MagnetBody{part, 0, sign};
}

std::optional<CornerList> EditableCornersOf(const MagnetPart& part)
{
    // A rectangle magnet is its box; its corners are listed once it is made a polygon.
    return part.Outline.empty() ? std::nullopt : std::optional<CornerList>(part.Outline);
}

MagnetPart WithCorners(MagnetPart part, CornerList corners)
{
    part.Outline = std::move(corners);
    if (part.Outline.empty())
        return part;
    const auto& o = part.Outline;
    part.RInner = part.ROuter = o[0][0];
    part.ZBottom = part.ZTop = o[0][1];
    for (const auto& c : o) {
        part.RInner = std::min(part.RInner, c[0]), part.ROuter = std::max(part.ROuter, c[0]);
        part.ZBottom = std::min(part.ZBottom, c[1]), part.ZTop = std::max(part.ZTop, c[1]);
    }
    return part;
}

std::optional<CornerList> BHTableOf(const MagnetPart&) { return std::nullopt; }
MagnetPart WithBHTable(MagnetPart part, CornerList) { return part; }
