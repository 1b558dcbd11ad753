#include "drawing/MagnetPreview.h"

#include "drawing/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kMargin = 8;
constexpr int kFootHeight = 20;  // the extent line under the picture

bool Finite(const PreviewMagnet& m)
{
    return std::isfinite(m.Zmin) && std::isfinite(m.Zmax) && std::isfinite(m.Rmin) && std::isfinite(m.Rmax);
}

// The magnets' own extent: the largest radius and the z range of the finite sections.
struct Extent {
    bool Any = false;
    double R = 0, Z1 = 0, Z2 = 0;
};

Extent MagnetExtent(const std::vector<PreviewMagnet>& magnets)
{
    Extent e;
    for (const PreviewMagnet& m : magnets) {
        if (!Finite(m))
            continue;
        const double lo = std::min(m.Zmin, m.Zmax), hi = std::max(m.Zmin, m.Zmax);
        e.R = std::max({e.R, std::fabs(m.Rmin), std::fabs(m.Rmax)});
        e.Z1 = e.Any ? std::min(e.Z1, lo) : lo;
        e.Z2 = e.Any ? std::max(e.Z2, hi) : hi;
        e.Any = true;
    }
    return e;
}

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

void Outline(Surface& s, int x1, int y1, int x2, int y2)
{
    s.MoveTo(x1, y1);
    s.LineTo(x2, y1);
    s.LineTo(x2, y2);
    s.LineTo(x1, y2);
    s.LineTo(x1, y1);
}

// The arrow of the magnetisation along the middle of a section, when the section is big enough
// to hold one that can be read.
void MagnetisationArrow(Surface& s, int x1, int y1, int x2, int y2, int sign)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (sign == 0 || right - left < 7 || bottom - top < 14)
        return;
    const int x = left + (right - left) / 2;
    const int inset = std::max(3, (bottom - top) / 6);
    const int tail = sign > 0 ? bottom - inset : top + inset;
    const int head = sign > 0 ? top + inset : bottom - inset;
    const int barb = std::min(4, (right - left) / 2 - 1);
    const int back = sign > 0 ? barb : -barb;
    s.MoveTo(x, tail);
    s.LineTo(x, head);
    s.MoveTo(x - barb, head + back);
    s.LineTo(x, head);
    s.LineTo(x + barb, head + back);
}

}  // namespace

void PreviewFrame::MapToPixel(double r, double z, int& x, int& y) const
{
    x = TruncToInt(std::floor(CentreX + r * Scale + 0.5));
    y = TruncToInt(std::floor(CentreY - (z - (Z1 + Z2) / 2) * Scale + 0.5));
}

PreviewFrame LayOutPreview(const PreviewInputs& in, ClientSize size)
{
    PreviewFrame f;
    const Extent e = MagnetExtent(in.Magnets);
    double r = e.R, z1 = e.Z1, z2 = e.Z2;
    // A flat or empty extent still gets a box: as wide as it is tall, or 1 by 1.
    double span = std::max(2 * r, z2 - z1);
    if (!(span > 0) || !std::isfinite(span))
        span = 1;
    if (!(r > 0))
        r = span / 2;
    if (!(z2 > z1)) {
        const double mid = (z1 + z2) / 2;
        z1 = mid - span / 2;
        z2 = mid + span / 2;
    }
    const double pad = span / 10;
    f.R = r + pad;
    f.Z1 = z1 - pad;
    f.Z2 = z2 + pad;

    const double w = std::max(1, size.width - 2 * kMargin);
    const double h = std::max(1, size.height - 2 * kMargin - kFootHeight);
    f.Scale = std::min(w / (2 * f.R), h / (f.Z2 - f.Z1));
    if (!std::isfinite(f.Scale) || !(f.Scale > 0))
        f.Scale = 1;
    f.CentreX = kMargin + w / 2;
    f.CentreY = kMargin + h / 2;
    return f;
}

void DrawMagnetPreview(Surface& s, const PreviewInputs& in)
{
    const ClientSize size = s.Size();
    const PreviewFrame f = LayOutPreview(in, size);

    // The axis, dashed, over the whole height of the picture.
    const int axisX = TruncToInt(std::floor(f.CentreX + 0.5));
    s.SelectPen(kAxisColour);
    for (int y = kMargin; y < size.height - kMargin - kFootHeight; y += 8) {
        s.MoveTo(axisX, y);
        s.LineTo(axisX, std::min(y + 5, size.height - kMargin - kFootHeight));
    }
    s.RestorePen();

    for (std::size_t i = 0; i < in.Magnets.size(); ++i) {
        const PreviewMagnet& m = in.Magnets[i];
        if (!Finite(m))
            continue;
        const bool selected = static_cast<int>(i) == in.Selected;
        const Rgb fill = selected     ? kSelectedColour
                         : m.Sign > 0 ? kPlusZColour
                         : m.Sign < 0 ? kMinusZColour
                                      : kUnmagnetisedColour;
        // A solid cylinder's section and its mirror are one rectangle across the axis.
        const bool solid = m.Rmin == 0;
        for (double mirror : {1.0, -1.0}) {
            if (solid && mirror < 0)
                break;
            int x1, y1, x2, y2;
            f.MapToPixel(solid ? -m.Rmax : mirror * m.Rmin, m.Zmax, x1, y1);
            f.MapToPixel(mirror * m.Rmax, m.Zmin, x2, y2);
            s.FillRect(x1, y1, x2, y2, fill);
            Outline(s, x1, y1, x2, y2);
            MagnetisationArrow(s, x1, y1, x2, y2, m.Sign);
        }
    }

    const Extent e = MagnetExtent(in.Magnets);
    const std::string extent =
        e.Any ? "r 0 to " + Number(e.R) + ", z " + Number(e.Z1) + " to " + Number(e.Z2) + " " + in.LengthUnit
              : std::string("No magnets");
    s.Text(kMargin, size.height - kMargin - kFootHeight + 4, extent);
}
