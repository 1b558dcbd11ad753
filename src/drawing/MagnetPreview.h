#pragma once
// The editor's cross-section of the magnets: every magnet's section at r >= 0 and its mirror at
// -r (one rectangle across the axis for a solid cylinder), coloured by the direction of
// magnetisation with an arrow along it, the axis dashed, the selected magnet highlighted, and the
// extent of the magnets in the length unit at the foot.
// One scale for r and z, so a square section stays square; the picture fills the surface.

#include "drawing/Surface.h"

#include <string>
#include <vector>

struct PreviewMagnet {
    double Zmin = 0, Zmax = 0, Rmin = 0, Rmax = 0;
    int Sign = 0;  // the sign of NI: +1 magnetised toward +z, -1 toward -z, 0 not magnetised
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
