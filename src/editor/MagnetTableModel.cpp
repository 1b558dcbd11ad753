#include "editor/MagnetTableModel.h"

#include "model/data/MagnetChecks.h"
#include "model/data/MagnetDocument.h"
#include "model/data/TokenReader.h"
#include "gui/UnitLabel.h"

#include <QBrush>
#include <QColor>

namespace {

// The columns a coil value's problem is shown on.
int ColumnOf(CoilValue v)
{
    switch (v) {
    case CoilValue::Zmin:
        return MagnetTableModel::ZFrom;
    case CoilValue::Zmax:
        return MagnetTableModel::ZTo;
    case CoilValue::Rmin:
        return MagnetTableModel::InnerRadius;
    case CoilValue::Rmax:
        return MagnetTableModel::OuterRadius;
    case CoilValue::Nz:
        return MagnetTableModel::Slices;
    }
    return -1;
}

QStringList Reasons(const MagnetRow& row, int column)
{
    QStringList reasons;
    for (const CoilProblem& p : CheckCoil(row.Values))
        if (ColumnOf(p.Value) == column && !reasons.contains(QString::fromStdString(p.Reason)))
            reasons.append(QString::fromStdString(p.Reason));
    return reasons;
}

QString Number(double v) { return QString::fromStdString(RoundTripNumber(v)); }

const QColor kProblemColour(255, 200, 200);
const QColor kReadOnlyColour(236, 236, 236);

}  // namespace

MagnetTableModel::MagnetTableModel(QUndoStack& undo, QObject* parent) : RowListModel<MagnetRow>(undo, parent) {}

int MagnetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString MagnetTableModel::ColumnName(int column)
{
    switch (column) {
    case ZFrom:
        return QStringLiteral("z from");
    case ZTo:
        return QStringLiteral("z to");
    case InnerRadius:
        return QStringLiteral("inner radius");
    case OuterRadius:
        return QStringLiteral("outer radius");
    case MaterialColumn:
        return QStringLiteral("material");
    case Remanence:
        return QStringLiteral("Br");
    case DirectionColumn:
        return QStringLiteral("direction");
    case Slices:
        return QStringLiteral("Nz");
    case NI:
        return QStringLiteral("NI");
    default:
        return {};
    }
}

QString MagnetTableModel::DirectionText(Direction dir)
{
    return dir == Direction::PlusZ ? QStringLiteral("+z") : QStringLiteral("\u2212z");
}

QVariant MagnetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString unit = UnitLabel(m_length);
    if (role == Qt::DisplayRole) {
        // Two lines, so that the columns stay as narrow as their numbers.
        switch (section) {
        case ZFrom:
            return QStringLiteral("z from\n(%1)").arg(unit);
        case ZTo:
            return QStringLiteral("z to\n(%1)").arg(unit);
        case InnerRadius:
            return QStringLiteral("Inner radius\n(%1)").arg(unit);
        case OuterRadius:
            return QStringLiteral("Outer radius\n(%1)").arg(unit);
        case MaterialColumn:
            return QStringLiteral("Material");
        case Remanence:
            return QStringLiteral("Br\n(T)");
        case DirectionColumn:
            return QStringLiteral("Direction");
        case Slices:
            return QStringLiteral("Nz");
        case NI:
            return QStringLiteral("NI\n(A/cm)");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case Remanence:
            return QStringLiteral("Remanence in tesla: a grade's nominal value, or typed in (Custom)");
        case DirectionColumn:
            return QStringLiteral("Direction of magnetisation along the axis");
        case Slices:
            return QStringLiteral("Number of slices of each current sheet (slices solver); at least 1");
        case NI:
            return QStringLiteral("NI = Br[G] / (0.4 \u03c0), the sign from the direction: the value the file holds");
        default:
            return {};
        }
    }
    return {};
}

Qt::ItemFlags MagnetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return index.column() == NI ? f : f | Qt::ItemIsEditable;
}

QVariant MagnetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MagnetRow& row = At(index.row());
    const Coil& c = row.Values;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // A remanence derived from a hand-written NI has 15 digits; six tell a designer enough
        // (the NI column shows the value saved, the cell's editor all digits).
        if (column == Remanence)
            return QString::number(row.Br, 'g', 6);
        [[fallthrough]];
    case Qt::EditRole:
        switch (column) {
        case ZFrom:
            return Number(c.Zmin);
        case ZTo:
            return Number(c.Zmax);
        case InnerRadius:
            return Number(c.Rmin);
        case OuterRadius:
            return Number(c.Rmax);
        case MaterialColumn:
            return QString::fromStdString(row.MaterialName);
        case Remanence:
            return Number(row.Br);
        case DirectionColumn:
            return DirectionText(row.Dir());
        case Slices:
            return QString::number(c.Nz);
        case NI:
            return Number(c.NI);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (column == MaterialColumn || column == DirectionColumn)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (!Reasons(row, column).isEmpty())
            return QBrush(kProblemColour);
        if (column == NI)
            return QBrush(kReadOnlyColour);
        return {};
    case Qt::ToolTipRole: {
        const QStringList reasons = Reasons(row, column);
        if (!reasons.isEmpty())
            return reasons.join(QLatin1Char('\n'));
        if (column == MaterialColumn) {
            if (const Material* m = FindMaterial(row.MaterialName))
                return QStringLiteral("%1: nominal Br %2 T, up to about %3 \u00b0C")
                    .arg(QString::fromLatin1(m->Family.data(), static_cast<int>(m->Family.size())), Number(m->Br))
                    .arg(m->MaxTemperature);
            return QStringLiteral("Br typed in");
        }
        return {};
    }
    default:
        return {};
    }
}

std::optional<MagnetRow> MagnetTableModel::Edited(const MagnetRow& row, int column, const QString& text) const
{
    const std::string t = text.trimmed().toStdString();
    MagnetRow out = row;
    double v = 0;
    switch (column) {
    case ZFrom:
    case ZTo:
    case InnerRadius:
    case OuterRadius:
        if (!ParseReal(t, v))
            return std::nullopt;
        if (column == ZFrom)
            out.Values.Zmin = v;
        else if (column == ZTo)
            out.Values.Zmax = v;
        else if (column == InnerRadius)
            out.Values.Rmin = v;
        else
            out.Values.Rmax = v;
        return out;
    case Remanence:
        if (!ParseReal(t, v) || v < 0)
            return std::nullopt;
        return v == row.Br ? out : WithRemanence(row, v);
    case Slices: {
        int n = 0;
        if (!ParseInt(t, n))
            return std::nullopt;
        out.Values.Nz = n;
        return out;
    }
    case MaterialColumn:
        return t == row.MaterialName ? out : WithMaterial(row, t);
    case DirectionColumn:
        if (t == "+z")
            return WithDirection(row, Direction::PlusZ);
        if (t == "-z" || text.trimmed() == DirectionText(Direction::MinusZ))
            return WithDirection(row, Direction::MinusZ);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<CellCheck> MagnetTableModel::CheckText(const QModelIndex& index, const QString& text) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return std::nullopt;
    const int column = index.column();
    const std::optional<MagnetRow> edited = Edited(At(index.row()), column, text);
    if (!edited) {
        double v = 0;
        if (column == Remanence && ParseReal(text.trimmed().toStdString(), v))
            return CellCheck{QStringLiteral("Br must not be negative: choose \u2212z to turn the magnet round"), true};
        if (column == DirectionColumn)
            return CellCheck{QStringLiteral("expected +z or \u2212z, found \"%1\"").arg(text), true};
        if (column == Slices)
            return CellCheck{QStringLiteral("expected a whole number, found \"%1\"").arg(text), true};
        return CellCheck{QStringLiteral("expected a number, found \"%1\"").arg(text), true};
    }
    const QStringList reasons = Reasons(*edited, column);
    if (reasons.isEmpty())
        return std::nullopt;
    return CellCheck{reasons.join(QStringLiteral("; ")), false};
}

bool MagnetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || index.column() == NI)
        return false;
    const std::optional<MagnetRow> edited = Edited(At(index.row()), index.column(), value.toString());
    if (!edited)
        return false;
    PushSet(index.row(), *edited,
            QStringLiteral("Edit %1 of row %2").arg(ColumnName(index.column())).arg(index.row() + 1));
    return true;
}

void MagnetTableModel::SetLengthUnit(LengthUnit unit)
{
    if (unit == m_length)
        return;
    m_length = unit;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QStringList MagnetTableModel::Problems() const
{
    QStringList out;
    for (int i = 0; i < rowCount(); ++i) {
        const MagnetRow& row = At(i);
        QStringList seen;  // a problem of two values (zero height) is named once, at the first
        for (int column = 0; column < ColumnCount; ++column)
            for (const QString& reason : Reasons(row, column))
                if (!seen.contains(reason)) {
                    seen.append(reason);
                    out.append(QStringLiteral("Row %1, %2: %3").arg(i + 1).arg(ColumnName(column), reason));
                }
    }
    return out;
}
