#pragma once
// A Surface that records every operation as a plain value, to be replayed by a painter (the
// desktop canvas, the image export) or written as text, one operation per line:
//   rect X1 Y1 X2 Y2 | moveto X Y | lineto X Y | text X Y STRING | fill X1 Y1 X2 Y2 R G B
//   pen R G B | restorepen
// A computation on a worker thread may record while the window thread replays: every member is
// safe to call from two threads.

#include "drawing/Surface.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct DrawOp {
    enum class Kind { Rect, MoveTo, LineTo, Text, Fill, Pen, RestorePen };
    Kind kind = Kind::MoveTo;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgb colour;
    std::string text;
    friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

class DisplayList : public Surface {
public:
    explicit DisplayList(ClientSize size = {700, 400}) : m_size(size) {}

    void Rectangle(int x1, int y1, int x2, int y2) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Text(int x, int y, const std::string& text) override;
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override;
    void SelectPen(Rgb colour) override;
    void RestorePen() override;
    ClientSize Size() const override;
    void Expect(std::size_t operations) override;

    // Empties the list (the page clear before a picture) and sets the size it is laid out for.
    void Clear(ClientSize size);
    void Clear();

    std::vector<DrawOp> Ops() const;
    // The operations from the `first`-th on (none when there are no more), with the version they
    // make up in `version`: a painter keeping up with a growing list takes only the new ones.
    std::vector<DrawOp> OpsFrom(std::size_t first, std::uint64_t* version = nullptr) const;
    std::size_t Count() const;
    // Rises with every change, so a painter can tell whether it has something new.
    std::uint64_t Version() const;

    std::string ToText() const;

private:
    void Add(DrawOp op);

    mutable std::mutex m_mutex;
    ClientSize m_size;
    // In blocks, not one array: a list growing to millions of operations never moves the ones it
    // holds, so a painter reading it while a run records waits for one append at most.
    std::deque<DrawOp> m_ops;
    std::uint64_t m_version = 0;
};

// One operation as a line of the text form, without the line end.
std::string FormatDrawOp(const DrawOp& op);
