/*
 * Records a page's drawing operations in call order and turns them into text. The drawing calls
 * build a DrawOp and pass it to Add, which appends it and raises the version under the mutex.
 * Readers lock the same mutex and receive copies, so one thread can draw while another reads. A
 * reader can fetch just the operations after those it has, and tell from the version whether the
 * list has changed.
 */
#include "drawing/DisplayList.h"

#include <utility>

void DisplayList::Add(DrawOp op)
{
    std::lock_guard lock(m_mutex);
    m_ops.push_back(std::move(op));
    ++m_version;
}

void DisplayList::Rectangle(int x1, int y1, int x2, int y2) { Add({DrawOp::Kind::Rect, x1, y1, x2, y2, {}, {}}); }

void DisplayList::MoveTo(int x, int y) { Add({DrawOp::Kind::MoveTo, x, y, 0, 0, {}, {}}); }

void DisplayList::LineTo(int x, int y) { Add({DrawOp::Kind::LineTo, x, y, 0, 0, {}, {}}); }

void DisplayList::Text(int x, int y, const std::string& text) { Add({DrawOp::Kind::Text, x, y, 0, 0, {}, text}); }

void DisplayList::FillRect(int x1, int y1, int x2, int y2, Rgb colour)
{
    Add({DrawOp::Kind::Fill, x1, y1, x2, y2, colour, {}});
}

void DisplayList::SelectPen(Rgb colour) { Add({DrawOp::Kind::Pen, 0, 0, 0, 0, colour, {}}); }

void DisplayList::RestorePen() { Add({DrawOp::Kind::RestorePen, 0, 0, 0, 0, {}, {}}); }

ClientSize DisplayList::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

void DisplayList::Clear(ClientSize size)
{
    std::lock_guard lock(m_mutex);
    m_size = size;
    m_ops.clear();
    // Clearing raises the version instead of resetting it: a list cleared and refilled to the same
    // count still shows as changed.
    ++m_version;
}

// Keeps the page size, unlike the other form.
void DisplayList::Clear()
{
    std::lock_guard lock(m_mutex);
    m_ops.clear();
    ++m_version;
}

std::vector<DrawOp> DisplayList::Ops() const
{
    std::lock_guard lock(m_mutex);
    return std::vector<DrawOp>(m_ops.begin(), m_ops.end());
}

// The version is read under the same lock as the copy, so the two belong together. With 5
// operations, first = 3 returns the last two; first = 5 or more, as can happen after a Clear,
// returns none but still sets the version.
std::vector<DrawOp> DisplayList::OpsFrom(std::size_t first, std::uint64_t* version) const
{
    std::lock_guard lock(m_mutex);
    if (version)
        *version = m_version;
    if (first >= m_ops.size())
        return {};
    return std::vector<DrawOp>(m_ops.begin() + static_cast<std::ptrdiff_t>(first), m_ops.end());
}

std::size_t DisplayList::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_ops.size();
}

std::uint64_t DisplayList::Version() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

std::string FormatDrawOp(const DrawOp& op)
{
    auto n = [](int v) { return std::to_string(v); };
    auto rgb = [&](const Rgb& c) { return n(c.r) + " " + n(c.g) + " " + n(c.b); };
    switch (op.kind) {
    case DrawOp::Kind::Rect:
        return "rect " + n(op.x1) + " " + n(op.y1) + " " + n(op.x2) + " " + n(op.y2);
    case DrawOp::Kind::MoveTo:
        return "moveto " + n(op.x1) + " " + n(op.y1);
    case DrawOp::Kind::LineTo:
        return "lineto " + n(op.x1) + " " + n(op.y1);
    case DrawOp::Kind::Text:
        // The text comes last because it may itself contain spaces.
        return "text " + n(op.x1) + " " + n(op.y1) + " " + op.text;
    case DrawOp::Kind::Fill:
        return "fill " + n(op.x1) + " " + n(op.y1) + " " + n(op.x2) + " " + n(op.y2) + " " + rgb(op.colour);
    case DrawOp::Kind::Pen:
        return "pen " + rgb(op.colour);
    case DrawOp::Kind::RestorePen:
        return "restorepen";
    }
    return {};
}

std::string DisplayList::ToText() const
{
    std::string out;
    // Ops takes the lock just for its copy, so drawing can go on while the text is built from that
    // snapshot.
    for (const DrawOp& op : Ops()) {
        out += FormatDrawOp(op);
        out += '\n';
    }
    return out;
}

void DisplayList::Expect(std::size_t operations)
{
    // Nothing to do: the operations are kept in blocks that never move once written.
    (void)operations;
}
