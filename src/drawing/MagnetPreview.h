#pragma once
// The editor's cross-section of the parts: every part's section at r >= 0 and its mirror at -r.
// An axially magnetised magnet (one rectangle across the axis for a solid cylinder) is coloured by
// its direction with an arrow along z; a radially magnetised one likewise with an arrow along r in
// each half (outward for +r); a coil is hatched; soft iron is a grey polygon. The axis is dashed,
// the selected part highlighted, and the extent of the parts in the length unit at the foot.
// One scale for r and z, so a square section stays square; the picture fills the surface.

#include "drawing/Surface.h"
#include "model/parts/PartKind.h"

#include <array>
#include <string>
#include <vector>


struct PreviewMagnet {
    // The section's box; for iron the box around its outline.
    double Zmin = 0, Zmax = 0, Rmin = 0, Rmax = 0;
    // An axial magnet: the sign of NI, +1 toward +z, -1 toward -z, 0 not magnetised; a radial
    // one: +1 outward, -1 inward; a coil: the sign of its current.
    int Sign = 0;
    PartKind Kind = PartKind::AxialMagnet;
    std::vector<std::array<double, 2>> Outline;  // iron or a polygon magnet: the (r, z) corners
    // A polygon magnet, or a rectangle magnetised at an angle no word is: drawn as its outline (the
    // box when it has none) with an arrow along the unit (Ur, Uz) of its magnetisation (0, 0: none).
    bool Shaped = false;
    double Ur = 0, Uz = 0;
};

struct PreviewInputs {
    std::vector<PreviewMagnet> Magnets;  // file order
    int Selected = -1;                   // index of the highlighted magnet; -1 none
    std::string LengthUnit = "cm";       // the label of the lengths in the extent line
};

inline constexpr Rgb kPlusZColour{214, 69, 65};
inline constexpr Rgb kMinusZColour{66, 110, 204};
inline constexpr Rgb kUnmagnetisedColour{170, 170, 170};
inline constexpr Rgb kSelectedColour{255, 196, 0};
inline constexpr Rgb kAxisColour{120, 120, 120};
inline constexpr Rgb kCoilFillColour{250, 236, 214};
inline constexpr Rgb kCoilHatchColour{176, 96, 32};
inline constexpr Rgb kIronColour{128, 128, 128};

// The pixel box the magnets are laid out in, and its scale; exposed for the tests.
struct PreviewFrame {
    double R = 1, Z1 = -1, Z2 = 1;    // the world box: r from -R to R, z from Z1 to Z2
    double Scale = 1;                 // pixels per length unit
    double CentreX = 0, CentreY = 0;  // the pixel of (0, (Z1 + Z2) / 2)

    void MapToPixel(double r, double z, int& x, int& y) const;
};

// The frame of a preview of `in` on a surface of `size`: the magnets' extent with a margin of a
// tenth, centred. Sections with a value that is not finite are left out of the extent.
PreviewFrame LayOutPreview(const PreviewInputs& in, ClientSize size);

void DrawMagnetPreview(Surface& surface, const PreviewInputs& in);
