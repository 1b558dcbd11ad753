#include "drawing/MagnetPreview.h"

#include "drawing/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

// The arrow of a radial magnetisation across the middle of a half section: toward larger x for
// `towardRight`, when the section can hold one.
void RadialArrow(Surface& s, int x1, int y1, int x2, int y2, bool towardRight)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (right - left < 14 || bottom - top < 7)
        return;
    const int y = top + (bottom - top) / 2;
    const int inset = std::max(3, (right - left) / 6);
    const int tail = towardRight ? left + inset : right - inset;
    const int head = towardRight ? right - inset : left + inset;
    const int barb = std::min(4, (bottom - top) / 2 - 1);
    const int back = towardRight ? -barb : barb;
    s.MoveTo(tail, y);
    s.LineTo(head, y);
    s.MoveTo(head + back, y - barb);
    s.LineTo(head, y);
    s.LineTo(head + back, y + barb);
}

// Diagonal hatching inside a rectangle, one line every few pixels: "/" for a positive current,
// "\" for a negative one.
void Hatch(Surface& s, int x1, int y1, int x2, int y2, int sign)
{
    constexpr int kStep = 6;
    // Only the part on the surface is hatched: the loop is as long as the picture, whatever the
    // section.
    const ClientSize size = s.Size();
    const int left = std::max(std::min(x1, x2), -1), right = std::min(std::max(x1, x2), size.width + 1);
    const int top = std::max(std::min(y1, y2), -1), bottom = std::min(std::max(y1, y2), size.height + 1);
    if (left > right || top > bottom)
        return;
    s.SelectPen(kCoilHatchColour);
    if (sign >= 0) {
        // Lines x + y = k.
        for (int k = left + top + kStep / 2; k < right + bottom; k += kStep) {
            const int ya = std::max(top, k - right), yb = std::min(bottom, k - left);
            if (ya <= yb) {
                s.MoveTo(k - ya, ya);
                s.LineTo(k - yb, yb);
            }
        }
    } else {
        // Lines x - y = k.
        for (int k = left - bottom + kStep / 2; k < right - top; k += kStep) {
            const int ya = std::max(top, left - k), yb = std::min(bottom, right - k);
            if (ya <= yb) {
                s.MoveTo(ya + k, ya);
                s.LineTo(yb + k, yb);
            }
        }
    }
    s.RestorePen();
}

// A polygon in pixels, filled row by row (even-odd rule) and outlined.
void FillPolygon(Surface& s, const std::vector<std::array<double, 2>>& pixels, Rgb fill)
{
    if (pixels.size() < 3)
        return;
    double lo = pixels[0][1], hi = lo;
    for (const auto& p : pixels) {
        lo = std::min(lo, p[1]);
        hi = std::max(hi, p[1]);
    }
    // The rows on the surface only.
    const int first = std::max(TruncToInt(std::floor(lo)), 0);
    const int last = std::min(TruncToInt(std::ceil(hi)), s.Size().height);
    std::vector<double> crossings;
    for (int y = first; y < last; ++y) {
        const double at = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const auto& a = pixels[i];
            const auto& b = pixels[(i + 1) % pixels.size()];
            if ((a[1] <= at) != (b[1] <= at))
                crossings.push_back(a[0] + (at - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
            s.FillRect(TruncToInt(std::floor(crossings[k] + 0.5)), y, TruncToInt(std::floor(crossings[k + 1] + 0.5)),
                       y + 1, fill);
    }
    const auto px = [](double v) { return TruncToInt(std::floor(v + 0.5)); };
    s.MoveTo(px(pixels.back()[0]), px(pixels.back()[1]));
    for (const auto& p : pixels)
        s.LineTo(px(p[0]), px(p[1]));
}

// An arrow of half-length `half` pixels through (x, y) along the unit (dx, dy) in pixels (y down).
void SlantedArrow(Surface& s, double x, double y, double dx, double dy, double half)
{
    if (half < 7 || (dx == 0 && dy == 0))
        return;
    const auto px = [](double v) { return TruncToInt(std::floor(v + 0.5)); };
    const double hx = x + half * dx, hy = y + half * dy;
    s.MoveTo(px(x - half * dx), px(y - half * dy));
    s.LineTo(px(hx), px(hy));
    // Barbs 4 pixels back and 4 to each side of the head.
    for (const double side : {1.0, -1.0}) {
        s.MoveTo(px(hx - 4 * dx + side * 4 * dy), px(hy - 4 * dy - side * 4 * dx));
        s.LineTo(px(hx), px(hy));
    }
}

bool FiniteOutline(const std::vector<std::array<double, 2>>& outline)
{
    return std::all_of(outline.begin(), outline.end(),
                       [](const auto& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); });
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
        if (m.Kind == PartKind::Iron) {
            if (!FiniteOutline(m.Outline))
                continue;
            for (double mirror : {1.0, -1.0}) {
                std::vector<std::array<double, 2>> pixels;
                for (const auto& p : m.Outline) {
                    int x, y;
                    f.MapToPixel(mirror * p[0], p[1], x, y);
                    pixels.push_back({double(x), double(y)});
                }
                FillPolygon(s, pixels, selected ? kSelectedColour : kIronColour);
            }
            continue;
        }
        const Rgb fill = selected                      ? kSelectedColour
                         : m.Kind == PartKind::Coil ? kCoilFillColour
                         : m.Sign > 0                  ? kPlusZColour
                         : m.Sign < 0                  ? kMinusZColour
                                                       : kUnmagnetisedColour;
        if (m.Shaped) {
            // Its polygon (or box) on each side of the axis, the arrow mirrored with it, from the
            // middle of the corners.
            const std::vector<std::array<double, 2>> corners =
                !m.Outline.empty() ? m.Outline
                                   : std::vector<std::array<double, 2>>{
                                         {m.Rmin, m.Zmin}, {m.Rmax, m.Zmin}, {m.Rmax, m.Zmax}, {m.Rmin, m.Zmax}};
            if (!FiniteOutline(corners))
                continue;
            double rc = 0, zc = 0;
            for (const auto& c : corners)
                rc += c[0] / corners.size(), zc += c[1] / corners.size();
            const double half = 0.3 * std::min(m.Rmax - m.Rmin, m.Zmax - m.Zmin) * f.Scale;
            for (double mirror : {1.0, -1.0}) {
                std::vector<std::array<double, 2>> pixels;
                for (const auto& c : corners) {
                    int x, y;
                    f.MapToPixel(mirror * c[0], c[1], x, y);
                    pixels.push_back({double(x), double(y)});
                }
                FillPolygon(s, pixels, fill);
                int x, y;
                f.MapToPixel(mirror * rc, zc, x, y);
                SlantedArrow(s, x, y, mirror * m.Ur, -m.Uz, half);
            }
            continue;
        }
        if (m.Kind == PartKind::Sphere) {
            // A disc across the axis (a polygon of 64 sides) with the arrow of a solid cylinder
            // in its middle half.
            const double zc = (m.Zmin + m.Zmax) / 2, R = m.Rmax;
            std::vector<std::array<double, 2>> pixels;
            for (int k = 0; k < 64; ++k) {
                const double t = 2 * std::numbers::pi * k / 64;
                int x, y;
                f.MapToPixel(R * std::cos(t), zc + R * std::sin(t), x, y);
                pixels.push_back({double(x), double(y)});
            }
            FillPolygon(s, pixels, fill);
            int x1, y1, x2, y2;
            f.MapToPixel(-R / 2, zc + R / 2, x1, y1);
            f.MapToPixel(R / 2, zc - R / 2, x2, y2);
            MagnetisationArrow(s, x1, y1, x2, y2, m.Sign);
            continue;
        }
        // A solid section and its mirror are one rectangle across the axis, except for a radial
        // magnet, whose halves point opposite ways.
        const bool solid = m.Rmin == 0 && m.Kind != PartKind::RadialMagnet;
        for (double mirror : {1.0, -1.0}) {
            if (solid && mirror < 0)
                break;
            int x1, y1, x2, y2;
            f.MapToPixel(solid ? -m.Rmax : mirror * m.Rmin, m.Zmax, x1, y1);
            f.MapToPixel(mirror * m.Rmax, m.Zmin, x2, y2);
            s.FillRect(x1, y1, x2, y2, fill);
            if (m.Kind == PartKind::Coil)
                Hatch(s, x1, y1, x2, y2, m.Sign);
            Outline(s, x1, y1, x2, y2);
            if (m.Kind == PartKind::AxialMagnet)
                MagnetisationArrow(s, x1, y1, x2, y2, m.Sign);
            else if (m.Kind == PartKind::RadialMagnet && m.Sign != 0)
                RadialArrow(s, x1, y1, x2, y2, (m.Sign > 0) == (mirror > 0));
        }
    }

    const Extent e = MagnetExtent(in.Magnets);
    const std::string extent =
        e.Any ? "r 0 to " + Number(e.R) + ", z " + Number(e.Z1) + " to " + Number(e.Z2) + " " + in.LengthUnit
              : std::string("No magnets");
    s.Text(kMargin, size.height - kMargin - kFootHeight + 4, extent);
}
