/*
 * Shows the parts of a design as table cells and turns typed text back into parts. Edited builds a
 * changed copy of a part from a cell's text; CheckText uses it to judge text before it is
 * committed, and setData pushes the same result as an undoable edit. Reasons finds what is wrong
 * with a value and feeds the cell colours, the tooltips and the Problems list, while
 * TemperatureWarning marks values that are allowed but doubtful. The length unit and the design's
 * temperature are set from outside the rows, and a change of either signals the cells or headers
 * that show it.
 */
#include "editor/MagnetTableModel.h"

#include "model/data/MagnetChecks.h"
#include "model/data/MagnetDocument.h"
#include "model/data/TokenReader.h"
#include "gui/UnitLabel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QStyle>

#include <cmath>

namespace {

constexpr double kAbsoluteZero = -273.15;  // degrees C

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
    // No column has this number, so a value not listed above would mark no cell.
    return -1;
}

// The reasons a part's value in one column is wrong; empty when it is good, when the column has no
// check, and for iron. A coil's zero height is let through by comparing the reason's text, so the
// wording here must stay the same as the one CheckCoil gives.
QStringList Reasons(const Part& row, int column)
{
    QStringList reasons;
    // Two problems of one column can have the same wording; it is kept once.
    const auto add = [&](const std::string& reason) {
        if (!reasons.contains(QString::fromStdString(reason)))
            reasons.append(QString::fromStdString(reason));
    };
    if (const auto* m = std::get_if<MagnetPart>(&row)) {
        // The last two values are fixed, so the check sees the part's outline and slices but
        // nothing of its magnetisation.
        for (const CoilProblem& p : CheckCoil(Coil{m->ZBottom, m->ZTop, m->RInner, m->ROuter, m->Slices, 1, 0}))
            if (ColumnOf(p.Value) == column)
                add(p.Reason);
        // The negated comparison also catches a NaN. A blank temperature is not checked here,
        // since it belongs to the design and not to the row.
        if (column == MagnetTableModel::Temperature && m->Temperature && !(*m->Temperature >= kAbsoluteZero))
            add("the temperature is below absolute zero (-273.15 \u00b0C)");
    } else if (const auto* c = std::get_if<CoilPart>(&row)) {
        // A coil may be flat (a spiral) or thin (a solenoid): only a section turned inside out
        // is wrong.
        for (const CoilProblem& p : CheckCoil(Coil{c->ZBottom, c->ZTop, c->RInner, c->ROuter, 1, 1, 0}))
            if (ColumnOf(p.Value) == column && p.Reason != "the magnet has zero height")
                add(p.Reason);
        // Zero, negative and NaN turns all fail this test; 0.5 passes.
        if (column == MagnetTableModel::Turns && !(c->Turns > 0))
            add("the number of turns must be above 0");
    }
    return reasons;
}

QString Number(double v) { return QString::fromStdString(RoundTripNumber(v)); }

// The length is passed on because a string_view need not end in a zero.
QString Latin(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

const QColor kProblemColour(255, 200, 200);
const QColor kWarningColour(255, 226, 150);
const QColor kReadOnlyColour(236, 236, 236);

}  // namespace

MagnetTableModel::MagnetTableModel(QUndoStack& undo, QObject* parent) : RowListModel<Part>(undo, parent) {}

// A table's cells have no children, so a valid parent gets no columns.
int MagnetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// These short names go into the undo texts and the lines of Problems. The header has its own
// wording with units in headerData, so a new column needs an entry in both.
QString MagnetTableModel::ColumnName(int column)
{
    switch (column) {
    case KindColumn:
        return QStringLiteral("kind");
    case Name:
        return QStringLiteral("name");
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
    case Temperature:
        return QStringLiteral("temperature");
    case Slices:
        return QStringLiteral("Nz");
    case Turns:
        return QStringLiteral("turns");
    case Current:
        return QStringLiteral("current");
    case NI:
        return QStringLiteral("NI");
    default:
        return {};
    }
}

// The minus is the typographic sign U+2212, not a hyphen; Edited turns it back, so the cell's own
// text can be read again.
QString MagnetTableModel::DirectionText(Direction dir)
{
    switch (dir) {
    case Direction::PlusZ:
        return QStringLiteral("+z");
    case Direction::MinusZ:
        return QStringLiteral("\u2212z");
    case Direction::PlusR:
        return QStringLiteral("+r");
    case Direction::MinusR:
        return QStringLiteral("\u2212r");
    }
    return {};
}

// Whether a column means anything for a kind of part. Where it does not, data gives an empty text,
// flags makes the cell read-only and Edited refuses. The unchecked pointers in data and the
// std::get calls in Edited rest on this table: allowing Turns for a magnet, for example, would
// make data follow a null coil pointer.
bool MagnetTableModel::Applies(RowKind kind, int column)
{
    switch (column) {
    case KindColumn:
    case Name:
    case ZFrom:
    case ZTo:
    case InnerRadius:
    case OuterRadius:
        return true;
    case MaterialColumn:
        // Iron counts here because its material is shown, though flags keeps it from being edited.
        return kind != RowKind::Coil;
    case Remanence:
    case DirectionColumn:
    case Temperature:
    case Slices:
    case NI:
        return kind == RowKind::AxialMagnet || kind == RowKind::RadialMagnet;
    case Turns:
    case Current:
        return kind == RowKind::Coil;
    default:
        return false;
    }
}

QVariant MagnetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // A row with a warning carries the warning sign beside its number.
        if (section >= 0 && section < rowCount() && (role == Qt::DecorationRole || role == Qt::ToolTipRole))
            if (const auto warning = TemperatureWarning(At(section)))
                return role == Qt::ToolTipRole
                           ? QVariant(*warning)
                           : QVariant(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
        // The default header numbers rows from 1, which agrees with the row numbers in Problems
        // and Warnings.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The unit is looked up at each call, so SetLengthUnit need only signal that the header
    // changed.
    const QString unit = UnitLabel(m_length);
    if (role == Qt::DisplayRole) {
        // Two lines, so that the columns stay as narrow as their numbers.
        switch (section) {
        case KindColumn:
            return QStringLiteral("Kind");
        case Name:
            return QStringLiteral("Name");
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
        case Temperature:
            return QStringLiteral("Temp.\n(\u00b0C)");
        case Slices:
            return QStringLiteral("Nz");
        case Turns:
            return QStringLiteral("Turns");
        case Current:
            return QStringLiteral("Current\n(A)");
        case NI:
            return QStringLiteral("NI\n(A/cm)");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case KindColumn:
            return QStringLiteral("Axial magnet, radial magnet or coil; iron is shown as its file holds it");
        case Remanence:
            return QStringLiteral("Remanence in tesla at 20 \u00b0C: a grade's nominal value, or typed in (Custom)");
        case DirectionColumn:
            return QStringLiteral("Direction of magnetisation: along the axis (\u00b1z) or radial (\u00b1r, + outward)");
        case Temperature:
            return QStringLiteral("The magnet's temperature; blank: the design's (shown in grey)");
        case Slices:
            return QStringLiteral("Number of slices of each current sheet (slices solver); at least 1");
        case Current:
            return QStringLiteral("Current in amperes, positive right-handed about +z");
        case NI:
            return QStringLiteral("NI = Br[G] / (0.4 \u03c0) at the magnet's temperature, the sign from the "
                                  "direction: what a magnet data file holds");
        default:
            return {};
        }
    }
    return {};
}

Qt::ItemFlags MagnetTableModel::flags(const QModelIndex& index) const
{
    // An index kept from before rows were removed may lie past the end; it gets no flags instead
    // of reaching At.
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // NI follows from the magnet's other values and the temperature, so it is left out of the
    // editable columns below.
    const RowKind kind = KindOf(At(index.row()));
    const int column = index.column();
    // Iron is shown, not edited, but for its name: its outline is no rectangle.
    const bool editable =
        column != NI && Applies(kind, column) && (kind != RowKind::Iron || column == Name);
    // setData and the read-only background both ask for this flag, so what can be typed, what is
    // stored and what is greyed follow one rule.
    return editable ? f | Qt::ItemIsEditable : f;
}

QVariant MagnetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Part& row = At(index.row());
    const RowKind kind = KindOf(row);
    const int column = index.column();
    // At most one of these three is set; the cases below use m and c only where the kind or a test
    // has settled which.
    const auto* m = std::get_if<MagnetPart>(&row);
    const auto* c = std::get_if<CoilPart>(&row);
    const auto* iron = std::get_if<IronPart>(&row);
    const bool applies = Applies(kind, column);
    switch (role) {
    // Only cells whose shown text differs from the text their editor starts with are handled here;
    // the others fall through to EditRole.
    case Qt::DisplayRole:
        // A remanence derived from a hand-written NI has 15 digits; six tell a designer enough
        // (the NI column shows the value saved, the cell's editor all digits).
        if (column == Remanence && m)
            return QString::number(ShownRemanence(*m), 'g', 6);
        // The editor of such a cell starts empty, as EditRole gives no text for it, so closing it
        // unchanged leaves the temperature blank. With a design at 20 the cell shows 20 but edits
        // as nothing.
        if (column == Temperature && m && !m->Temperature)
            return Number(m_temperature);
        // A named material wins even when a permeability is given; the permeability shows only
        // without a name, and iron with neither shows as a table.
        if (column == MaterialColumn && iron)
            return iron->MuR && iron->Material.empty() ? QStringLiteral("\u03bcr %1").arg(Number(*iron->MuR))
                   : !iron->Material.empty()           ? QString::fromStdString(iron->Material)
                                                       : QStringLiteral("B-H table");
        [[fallthrough]];
    case Qt::EditRole: {
        // This keeps columns of other kinds away from the cases below that follow m or c without a
        // test.
        if (!applies)
            return QString();
        // The box gives the three kinds of part the same four lengths, so the cases below need not
        // tell them apart; for iron it is the extent of the outline.
        const PartBox box = BoxOf(row);
        switch (column) {
        case KindColumn:
            return QString::fromStdString(KindText(kind));
        case Name:
            return QString::fromStdString(std::visit([](const auto& p) { return p.Name; }, row));
        case ZFrom:
            return Number(box.ZBottom);
        case ZTo:
            return Number(box.ZTop);
        case InnerRadius:
            return Number(box.RInner);
        case OuterRadius:
            return Number(box.ROuter);
        case MaterialColumn:
            // Iron also reaches this case, for EditRole, so m has to be tested here.
            return m ? QString::fromStdString(MaterialText(*m)) : QString();
        case Remanence:
            return Number(ShownRemanence(*m));
        case DirectionColumn:
            return DirectionText(m->Magnetisation);
        case Temperature:
            return m->Temperature ? Number(*m->Temperature) : QString();
        case Slices:
            return QString::number(m->Slices);
        case Turns:
            return Number(c->Turns);
        case Current:
            return Number(c->Current);
        case NI: {
            // NI depends on the design's temperature, which is why SetDesignTemperature refreshes
            // the cells. A result that is not finite leaves the cell empty.
            const double ni = SignedNI(*m, m_temperature);
            return std::isfinite(ni) ? Number(ni) : QString();
        }
        default:
            return {};
        }
    }
    case Qt::TextAlignmentRole:
        if (column == KindColumn || column == Name || column == MaterialColumn || column == DirectionColumn)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The design's temperature stands in for a blank one: grey, as a hint.
        if (column == Temperature && m && !m->Temperature)
            return QBrush(QColor(140, 140, 140));
        return {};
    // The first match wins: a problem hides a warning, and a warning hides the read-only grey.
    case Qt::BackgroundRole:
        if (!Reasons(row, column).isEmpty())
            return QBrush(kProblemColour);
        if (column == Temperature && TemperatureWarning(row))
            return QBrush(kWarningColour);
        if (!(flags(index) & Qt::ItemIsEditable))
            return QBrush(kReadOnlyColour);
        return {};
    // Problems come before warnings, as for the background, so the tooltip explains the colour the
    // user sees.
    case Qt::ToolTipRole: {
        const QStringList reasons = Reasons(row, column);
        if (!reasons.isEmpty())
            return reasons.join(QLatin1Char('\n'));
        if (column == Temperature)
            if (const auto warning = TemperatureWarning(row))
                return *warning;
        // The first arg fills %1, the lowest number left, and the second fills %2 to %6 in the
        // same order as the sentence names them.
        if (iron && applies)
            return QStringLiteral("Soft iron: an outline of %1 points inside r %2 to %3, z %4 to %5 (%6), "
                                  "shown as the file holds it")
                .arg(iron->Outline.size())
                .arg(Number(BoxOf(row).RInner), Number(BoxOf(row).ROuter), Number(BoxOf(row).ZBottom),
                     Number(BoxOf(row).ZTop), UnitLabel(m_length));
        if (column == MaterialColumn && m) {
            // A material that is not a known grade has no nominal values to show, so it falls to
            // the text below.
            if (const Material* g = FindMaterial(m->Material))
                return QStringLiteral("%1: nominal Br %2 T, up to about %3 \u00b0C")
                    .arg(Latin(g->Family), Number(g->Br))
                    .arg(g->MaxTemperature);
            return QStringLiteral("Br typed in");
        }
        return {};
    }
    default:
        return {};
    }
}

// A warning when a magnet of a known grade is hotter than the grade's maximum. Coils, iron and
// magnets without a known grade have no limit and give none. The limit itself is allowed: with a
// maximum of 80, a temperature of 80 gives nothing and 80.5 warns.
std::optional<QString> MagnetTableModel::TemperatureWarning(const Part& row) const
{
    const auto* m = std::get_if<MagnetPart>(&row);
    const Material* grade = m ? FindMaterial(m->Material) : nullptr;
    if (!grade)
        return std::nullopt;
    // A blank row follows the design, so a change of the design's temperature can raise or clear
    // its warning without an edit of the row.
    const double t = m->Temperature.value_or(m_temperature);
    if (!(t > grade->MaxTemperature))
        return std::nullopt;
    return QStringLiteral("%1 \u00b0C is above the maximum working temperature of %2 (%3 \u00b0C)")
        .arg(Number(t), Latin(grade->Name))
        .arg(grade->MaxTemperature);
}

// The part as it would be with `text` in the column, or nothing when the text cannot be such a
// value. The model itself is not changed. Text that can be read but gives a bad value, such as 0
// turns, is accepted here and left for Reasons to mark.
std::optional<Part> MagnetTableModel::Edited(const Part& row, int column, const QString& text) const
{
    const std::string t = text.trimmed().toStdString();
    if (!Applies(KindOf(row), column))
        return std::nullopt;
    Part out = row;
    double v = 0;
    if (column == KindColumn) {
        const auto kind = ParseKind(t);
        // An unknown kind is refused, and an empty result from WithKind passes through as a
        // refusal too.
        return kind ? WithKind(row, *kind) : std::nullopt;
    }
    if (column == Name) {
        std::visit([&t](auto& p) { p.Name = t; }, out);
        return out;
    }
    // The name was dealt with above because iron may have that changed. From here on the part is a
    // magnet or a coil.
    if (std::holds_alternative<IronPart>(row))
        return std::nullopt;
    switch (column) {
    case ZFrom:
    case ZTo:
    case InnerRadius:
    case OuterRadius:
        if (!ParseReal(t, v))
            return std::nullopt;
        // The lambda is compiled for IronPart as well, although iron has already returned; the
        // constexpr test leaves the assignment out for it.
        std::visit(
            [column, v](auto& p) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, IronPart>)
                    (column == ZFrom ? p.ZBottom : column == ZTo ? p.ZTop : column == InnerRadius ? p.RInner : p.ROuter) =
                        v;
            },
            out);
        return out;
    case Turns:
    case Current: {
        if (!ParseReal(t, v))
            return std::nullopt;
        // Applies lets these two columns through for coils only, so this get cannot throw.
        auto& c = std::get<CoilPart>(out);
        (column == Turns ? c.Turns : c.Current) = v;
        return out;
    }
    default:
        break;
    }
    // Coils have returned or been refused by now, so the part is a magnet. NI also gets this far
    // for a magnet and is refused by the default case.
    auto& m = std::get<MagnetPart>(out);
    switch (column) {
    case Remanence:
        // The sign of the magnetisation is held by the direction, so Br itself may not be
        // negative.
        if (!ParseReal(t, v) || v < 0)
            return std::nullopt;
        // Committing the value already there returns the part unchanged, so WithRemanence runs
        // only for a new number. The comparison is exact, which is why the editor starts with all
        // the digits: the six shown in the cell could differ from the stored value and count as an
        // edit.
        return v == ShownRemanence(m) ? out : Part(WithRemanence(m, v));
    case Slices: {
        int n = 0;
        // Only the form of the text is judged here; whether the count is allowed is left to
        // Reasons.
        if (!ParseInt(t, n))
            return std::nullopt;
        m.Slices = n;
        return out;
    }
    case Temperature:
        // Tested before the number is parsed, so that clearing the cell hands the magnet back to
        // the design's temperature.
        if (t.empty()) {
            m.Temperature.reset();
            return out;
        }
        if (!ParseReal(t, v))
            return std::nullopt;
        m.Temperature = v;
        return out;
    case MaterialColumn:
        // As with Br, choosing the material already shown leaves the part as it is.
        return t == MaterialText(m) ? out : Part(WithMaterial(m, t));
    case DirectionColumn: {
        // Both minus signs are accepted: the U+2212 that DirectionText shows and the hyphen on a
        // keyboard. The comparison minds case, so +Z is refused.
        const QString d = text.trimmed().replace(QChar(0x2212), QLatin1Char('-'));
        const std::pair<const char*, Direction> directions[] = {
            {"+z", Direction::PlusZ}, {"-z", Direction::MinusZ}, {"+r", Direction::PlusR}, {"-r", Direction::MinusR}};
        for (const auto& [name, dir] : directions)
            if (d == QLatin1String(name)) {
                m.Magnetisation = dir;
                return out;
            }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Judges text without storing it. Nothing is returned for a good value. A result ending in true
// means that Edited refuses the text, so setData would too; one ending in false means that the
// value would be stored and marked as a problem.
std::optional<CellCheck> MagnetTableModel::CheckText(const QModelIndex& index, const QString& text) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return std::nullopt;
    const int column = index.column();
    const std::optional<Part> edited = Edited(At(index.row()), column, text);
    if (!edited) {
        double v = 0;
        // Edited refuses a readable number in this column only when it is negative, so -1.2 gets
        // this message, while text that is no number goes on to the last one.
        if (column == Remanence && ParseReal(text.trimmed().toStdString(), v))
            return CellCheck{QStringLiteral("Br must not be negative: choose \u2212z to turn the magnet round"), true};
        if (column == DirectionColumn)
            return CellCheck{QStringLiteral("expected +z, \u2212z, +r or \u2212r, found \"%1\"").arg(text), true};
        if (column == KindColumn)
            return CellCheck{
                QStringLiteral("expected axial magnet, radial magnet or coil, found \"%1\"").arg(text), true};
        if (column == Slices)
            return CellCheck{QStringLiteral("expected a whole number, found \"%1\"").arg(text), true};
        if (column == Temperature)
            return CellCheck{QStringLiteral("expected a number or nothing, found \"%1\"").arg(text), true};
        return CellCheck{QStringLiteral("expected a number, found \"%1\"").arg(text), true};
    }
    // The whole edited part is checked, so a value that clashes with another cell of the row is
    // found, but only the reasons shown on this column are given.
    const QStringList reasons = Reasons(*edited, column);
    if (reasons.isEmpty())
        return std::nullopt;
    return CellCheck{reasons.join(QStringLiteral("; ")), false};
}

bool MagnetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A value with a problem is still stored, because some changes pass through one: moving a
    // magnet from 0..1 to 2..3 by typing "z from" first leaves it at 2..1 until "z to" follows.
    const std::optional<Part> edited = Edited(At(index.row()), index.column(), value.toString());
    if (!edited)
        return false;
    // The change goes through the base model's undoable edit, not straight into the row; its text
    // counts rows from 1.
    PushSet(index.row(), *edited,
            QStringLiteral("Edit %1 of row %2").arg(ColumnName(index.column())).arg(index.row() + 1));
    return true;
}

// Changes the unit's label only. The numbers in the rows stay as they are, so a caller that wants
// the parts to keep their size must scale the lengths itself.
void MagnetTableModel::SetLengthUnit(LengthUnit unit)
{
    if (unit == m_length)
        return;
    m_length = unit;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void MagnetTableModel::SetDesignTemperature(double temperature)
{
    if (temperature == m_temperature)
        return;
    m_temperature = temperature;
    // With no rows the last row would be -1 and the ranges below would be invalid.
    if (rowCount() > 0) {
        // All cells are signalled because blank temperatures, NI and the warning colours depend on
        // this value; the row headers follow for their warning signs.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

// One line for each problem, rows first and then columns in table order, as in "Row 2, turns: the
// number of turns must be above 0". An empty list means that Reasons objects to nothing.
QStringList MagnetTableModel::Problems() const
{
    QStringList out;
    for (int i = 0; i < rowCount(); ++i) {
        const Part& row = At(i);
        // The list starts afresh for each row, so the same reason in rows 1 and 3 gives two lines.
        QStringList seen;  // a problem of two values (zero height) is named once, at the first
        for (int column = 0; column < ColumnCount; ++column)
            for (const QString& reason : Reasons(row, column))
                if (!seen.contains(reason)) {
                    seen.append(reason);
                    // Name and reason are filled in by one call, so a percent sign followed by a
                    // digit in a reason would not be taken for a placeholder.
                    out.append(QStringLiteral("Row %1, %2: %3").arg(i + 1).arg(ColumnName(column), reason));
                }
    }
    return out;
}

// Kept apart from Problems, so a magnet that is too hot for its grade does not count as a row with
// a problem. A row gives at most one line.
QStringList MagnetTableModel::Warnings() const
{
    QStringList out;
    for (int i = 0; i < rowCount(); ++i)
        if (const auto warning = TemperatureWarning(At(i)))
            out.append(QStringLiteral("Row %1: %2").arg(i + 1).arg(*warning));
    return out;
}
