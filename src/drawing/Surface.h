#pragma once
// The drawing operations the pictures need, in client-area pixels (x right, y down). A new
// surface draws with a black 1-pixel pen, a white fill and the default font; nothing is clipped.

#include <cstdint>
#include <cstddef>
#include <string>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ClientSize {
    int width = 0;
    int height = 0;
};

class Surface {
public:
    virtual ~Surface() = default;

    // Outlined with the current pen, filled white; corners as passed.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line from the current position to (x, y), which becomes the current position.
    virtual void LineTo(int x, int y) = 0;
    // Text with its top-left corner at (x, y).
    virtual void Text(int x, int y, const std::string& text) = 0;
    // Solid fill, no outline, of the rectangle spanned by two corners in any order.
    virtual void FillRect(int x1, int y1, int x2, int y2, Rgb colour) = 0;
    // Select a solid 1-pixel pen; RestorePen selects the one that was selected before.
    virtual void SelectPen(Rgb colour) = 0;
    virtual void RestorePen() = 0;

    virtual ClientSize Size() const = 0;

    // A hint that about `operations` more operations follow, so that a surface recording them
    // makes room once instead of growing step by step.
    virtual void Expect(std::size_t operations) { (void)operations; }
};
