#pragma once
// The vocabulary of the kinds of part, one for every layer: the design file's tables, the
// messages, the editor's Kind column and the drawings. An axial and a radial magnet are one part
// type (MagnetPart) and two kinds.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

enum class PartKind { AxialMagnet, RadialMagnet, Coil, Iron, Sphere };
inline constexpr std::size_t kPartKindCount = 5;

struct PartKindInfo {
    PartKind Kind;
    const char* Text;   // the editor's Kind cell: "axial magnet", "radial magnet", "coil", "iron", "sphere"
    const char* Label;  // a part of the kind in messages: "radially magnetised magnet", "coil", ...
    const char* Table;  // the design file's table: "magnet", "coil", "iron", "sphere"
    const char* Brief;  // the Force tab's list of parts: "magnet", "radial magnet", "coil", "iron"
    bool Magnetised;    // a rigid magnetisation: a remanence, a coercivity, a demagnetisation margin
};

// Every kind, in the editor's order.
std::span<const PartKindInfo> PartKinds();
const PartKindInfo& KindInfo(PartKind kind);
// The kind whose Text is `text`; nothing for another text.
std::optional<PartKind> KindOfText(const std::string& text);
