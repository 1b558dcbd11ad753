/*
 * Shows one point list of one part as a two-column table, without keeping the points: each read
 * takes them afresh from the parts table through Current. An edit changes a copy of the list and
 * gives it to Push, which builds a new part around it and replaces the row as one undoable step.
 * SetRow must run after the parts change, because m_count, the row count the views are told, is
 * brought up to date there.
 */
#include "editor/IronPointModel.h"

#include "model/data/MagnetDocument.h"
#include "model/data/TokenReader.h"
#include "model/parts/Parts.h"


IronPointModel::IronPointModel(MagnetTableModel& parts, List list, QObject* parent)
    : QAbstractTableModel(parent), m_parts(parts), m_list(list)
{
}

// Returns a copy, empty when no row is followed or the part has no such list, so callers may
// change it freely and drop it when the edit fails.
IronPointModel::Points IronPointModel::Current() const
{
    if (m_row < 0 || m_row >= m_parts.rowCount())
        return {};
    const Part& part = m_parts.At(m_row);
    return (m_list == List::Corners ? EditableCornersOf(part) : BHTableOf(part)).value_or(Points{});
}

bool IronPointModel::Editable() const
{
    if (m_row < 0 || m_row >= m_parts.rowCount())
        return false;
    const Part& part = m_parts.At(m_row);
    if (m_list == List::Corners)
        return EditableCornersOf(part).has_value();
    // A part named by a curve or a mu_r has no table of its own to edit.
    const auto table = BHTableOf(part);
    return table && !table->empty();
}

void IronPointModel::SetRow(int row)
{
    const int was = m_row;
    m_row = row;
    const int count = static_cast<int>(Current().size());
    // A reset makes a view lose its current cell, so it is kept for another row or another number
    // of points. A changed number in the same list only signals dataChanged, and the user stays in
    // the cell.
    if (row != was || count != m_count) {
        // The row as it was drawn until now, then as it is.
        m_row = was;
        beginResetModel();
        m_row = row;
        m_count = count;
        endResetModel();
    } else if (count > 0) {
        emit dataChanged(index(0, 0), index(count - 1, 1));
    }
}

void IronPointModel::SetLengthUnits(LengthUnit design, LengthUnit display)
{
    if (m_list != List::Corners || (design == m_length.Design && display == m_length.Display))
        return;
    m_length = {design, display};
    emit headerDataChanged(Qt::Horizontal, 0, 1);
    if (m_count > 0)
        emit dataChanged(index(0, 0), index(m_count - 1, 1));
}

// The count last announced by SetRow, not the length of the part's present list: a view must not
// see the number change outside a reset. data() checks the real length for the time between.
int IronPointModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

int IronPointModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant IronPointModel::data(const QModelIndex& index, int role) const
{
    const Points points = Current();
    if (!index.isValid() || index.row() >= static_cast<int>(points.size()))
        return {};
    const double v = points[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_list == List::Corners ? m_length.Show(v) : QString::fromStdString(RoundTripNumber(v));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant IronPointModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (m_list == List::BH)
        return section == 0 ? QStringLiteral("H (A/m)") : QStringLiteral("B (T)");
    return PointColumnHeader(section, m_length.Display);
}

Qt::ItemFlags IronPointModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Editable() ? f | Qt::ItemIsEditable : f;
}

bool IronPointModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Points points = Current();
    if (role != Qt::EditRole || !index.isValid() || index.row() >= static_cast<int>(points.size()) || !Editable())
        return false;
    double& held = points[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    if (m_list == List::Corners) {
        // Read takes the old value by copy, so the same variable may receive the result. On
        // failure the changed list is a local copy that is dropped.
        if (!m_length.Read(value.toString(), held, held))
            return false;
    } else if (!ParseReal(value.toString().trimmed().toStdString(), held)) {
        return false;
    }
    const char* names[2][2] = {{"r", "z"}, {"H", "B"}};
    Push(std::move(points), QStringLiteral("Edit %1 of point %2 of row %3")
                                .arg(QLatin1String(names[m_list == List::BH][index.column()]))
                                .arg(index.row() + 1)
                                .arg(m_row + 1));
    return true;
}

void IronPointModel::Insert(int at)
{
    if (!Editable())
        return;
    Points points = Current();
    const std::size_t n = points.size();
    // A negative or too large index means the last point. In an empty list n - 1 wraps around, but
    // i is then not read: the position and the text both test n == 0.
    const std::size_t i = at < 0 || static_cast<std::size_t>(at) >= n ? n - 1 : static_cast<std::size_t>(at);
    std::array<double, 2> p{0, 0};
    if (n == 1) {
        p = {points[0][0] + 1, points[0][1] + 1};
    } else if (n > 1) {
        // An outline closes on itself; a B-H table goes on beyond its last point.
        const bool last = i + 1 == n;
        // After the last of (100, 1.0), (300, 1.4) a B-H table gets (500, 1.8), the last step
        // repeated. After the last corner of (0, 0), (2, 0), (2, 4) the outline gets (1, 2),
        // halfway back to the first.
        if (last && m_list == List::BH)
            p = {2 * points[i][0] - points[i - 1][0], 2 * points[i][1] - points[i - 1][1]};
        else {
            const auto& q = points[last ? 0 : i + 1];
            p = {(points[i][0] + q[0]) / 2, (points[i][1] + q[1]) / 2};
        }
    }
    // A new point is a starting place to be typed over: twelve digits spare it a tail of binary
    // rounding (2.1500000000000004).
    for (double& v : p)
        v = QString::number(v, 'g', 12).toDouble();
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(n == 0 ? 0 : i + 1), p);
    Push(std::move(points), QStringLiteral("Add point %1 to row %2").arg(n == 0 ? 1 : i + 2).arg(m_row + 1));
}

void IronPointModel::Remove(int at)
{
    Points points = Current();
    // A B-H table keeps a point, so that the part keeps its material and the list its place; a
    // polygon magnet keeps a corner, since with none it would be a rectangle of a stale box.
    const bool keepsOne = m_list == List::BH || KindOf(m_parts.At(m_row)) != PartKind::Iron;
    if (!Editable() || at < 0 || at >= static_cast<int>(points.size()) || (keepsOne && points.size() <= 1))
        return;
    points.erase(points.begin() + at);
    Push(std::move(points), QStringLiteral("Delete point %1 of row %2").arg(at + 1).arg(m_row + 1));
}

void IronPointModel::Move(int from, int to)
{
    Points points = Current();
    const int n = static_cast<int>(points.size());
    if (!Editable() || from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The two points change places, which for neighbours is a move by one.
    std::swap(points[static_cast<std::size_t>(from)], points[static_cast<std::size_t>(to)]);
    Push(std::move(points), QStringLiteral("Move point %1 of row %2 %3")
                                .arg(from + 1)
                                .arg(m_row + 1)
                                .arg(to < from ? QStringLiteral("up") : QStringLiteral("down")));
}

void IronPointModel::Push(Points points, const QString& text)
{
    // The new part is made from the present one with just this list exchanged, so its other
    // properties stay.
    const Part& part = m_parts.At(m_row);
    m_parts.PushSet(m_row,
                    m_list == List::Corners ? WithCorners(part, std::move(points))
                                            : WithBHTable(part, std::move(points)),
                    text);
    // The list may have grown or shrunk: taking the row again updates m_count and tells the views.
    SetRow(m_row);
}
