/*
 * Shows the parts of a magnet design as table cells and turns typed text back into changed parts.
 * Edited is the centre: from a cell's text it makes a whole new part or nothing, setData hands
 * that part to PushSet as a step that can be undone, and CheckText runs the same call to tell the
 * user beforehand what is wrong. Text that cannot be read is refused, while a value that reads but
 * makes no sense is mostly kept and marked, with Reasons supplying the words for the cell's
 * colour, its tooltip and the list of problems. Lengths pass through Lengths() on the way in and
 * out, and the design's temperature stands in wherever a magnet has none.
 */
#include "editor/MagnetTableModel.h"

#include "editor/CellDelegate.h"
#include "model/data/MagnetChecks.h"
#include "model/data/MagnetDocument.h"
#include "model/data/TokenReader.h"
#include "gui/UnitLabel.h"
#include "model/data/InputError.h"
#include "model/field/IronReactionSource.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QStyle>

#include <cmath>
#include <string>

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
    // No column has this number, so a problem of a value missing from the switch would be shown in
    // no cell.
    return -1;
}

bool IsLengthColumn(int column);

// The reasons one cell of a magnet or coil is marked. The check runs over the whole part each time
// and keeps what belongs to the asked column, so one fault may come up under two columns. A sphere
// matches neither branch and gets an empty list; iron is handled by IronProblems.
QStringList PartReasons(const Part& row, int column)
{
    QStringList reasons;
    const auto add = [&](const std::string& reason) {
        // Two problems with the same words in one cell are listed once.
        if (!reasons.contains(QString::fromStdString(reason)))
            reasons.append(QString::fromStdString(reason));
    };
    if (const auto* m = std::get_if<MagnetPart>(&row)) {
        if (!m->Outline.empty()) {
            // A polygon's box is its outline's: only the outline can be wrong, and the Nz.
            if (IsLengthColumn(column))
                try {
                    // The check reports by throwing, so the first fault of the outline is the one
                    // named, and it appears on all four length columns alike.
                    CheckOutline(m->Name, m->Outline, "magnet");
                } catch (const InputError& e) {
                    add(e.what());
                }
            if (column == MagnetTableModel::Slices && m->Slices < 1)
                add("Nz must be at least 1");
        } else {
            // The last two numbers are fixed and do not come from the part: only its box and its
            // slices are being judged here.
            for (const CoilProblem& p : CheckCoil(Coil{m->ZBottom, m->ZTop, m->RInner, m->ROuter, m->Slices, 1, 0}))
                if (ColumnOf(p.Value) == column)
                    add(p.Reason);
        }
        // Written as a negated comparison so that a temperature that is not a number is caught
        // too. A blank one is not looked at.
        if (column == MagnetTableModel::Temperature && m->Temperature && !(*m->Temperature >= kAbsoluteZero))
            add("the temperature is below absolute zero (-273.15 \u00b0C)");
    } else if (const auto* c = std::get_if<CoilPart>(&row)) {
        // A coil may be flat (a spiral) or thin (a solenoid): only a section turned inside out
        // is wrong.
        for (const CoilProblem& p : CheckCoil(Coil{c->ZBottom, c->ZTop, c->RInner, c->ROuter, 1, 1, 0}))
            if (ColumnOf(p.Value) == column && p.Reason != "the magnet has zero height")
                add(p.Reason);
        // Negated for the same reason as the temperature: zero, a negative number and a value that
        // is not a number all fail.
        if (column == MagnetTableModel::Turns && !(c->Turns > 0))
            add("the number of turns must be above 0");
    }
    return reasons;
}

QString Number(double v) { return QString::fromStdString(RoundTripNumber(v)); }

bool IsLengthColumn(int column)
{
    return column == MagnetTableModel::ZFrom || column == MagnetTableModel::ZTo ||
           column == MagnetTableModel::InnerRadius || column == MagnetTableModel::OuterRadius;
}

// The part as the checks' messages name it: an unnamed part by its row.
Part Named(Part part, int row)
{
    std::visit(
        [row](auto& p) {
            if (p.Name.empty())
                p.Name = "row " + std::to_string(row + 1);
        },
        part);
    return part;
}

// What the iron's solver would refuse in the design, if anything.
QString IronRefusal(const Design& design)
{
    // The result is thrown away: what matters is whether the call throws. An empty text means the
    // design was accepted, and exceptions other than InputError pass through to the caller.
    try {
        IronPartsOf(design);
    } catch (const InputError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

// A reference to the side a column stands for, so that a caller can read the old value and write
// the new one in place. Any column that is not one of the first three gives the outer radius, so
// IsLengthColumn has to be checked before anything is written through it.
double& BoxValue(PartBox& b, int column)
{
    return column == MagnetTableModel::ZFrom   ? b.ZBottom
           : column == MagnetTableModel::ZTo   ? b.ZTop
           : column == MagnetTableModel::InnerRadius ? b.RInner
                                               : b.ROuter;
}

// The length is passed along because a string_view need not end in a null character.
QString Latin(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

const QColor kProblemColour(255, 200, 200);
const QColor kWarningColour(255, 226, 150);
const QColor kReadOnlyColour(236, 236, 236);

}  // namespace

MagnetTableModel::MagnetTableModel(QUndoStack& undo, QObject* parent) : RowListModel<Part>(undo, parent) {}

// Checks an iron part in stages, outline, material, then overlap, and stops at the first that
// fails, leaving the later texts empty. `part` may be a candidate that is still being typed, so
// the loops skip `row` and use `part` in its place rather than the part stored there.
MagnetTableModel::IronReasons MagnetTableModel::IronProblems(int row, const Part& part) const
{
    IronReasons out;
    const Part named = Named(part, row);
    const IronPart& iron = std::get<IronPart>(named);
    try {
        CheckOutline(iron.Name, iron.Outline);
    } catch (const InputError& e) {
        out.Outline = QString::fromStdString(e.what());
        // Going on would let a bad outline turn up a second time as a material or overlap problem.
        return out;
    }
    // The part stands alone in this design and its outline has passed, so whatever is refused now
    // is put down to the material.
    Design design;
    design.Parts = {named};
    out.Material = IronRefusal(design);
    if (!out.Material.isEmpty())
        return out;
    // Against the magnets and coils, then against each other iron part that is sound itself.
    design.Parts.clear();
    // The other iron parts are left out at this stage, so that a fault in one of them is not
    // blamed on this row.
    for (int k = 0; k < rowCount(); ++k)
        if (k != row && !std::holds_alternative<IronPart>(At(k)))
            design.Parts.push_back(Named(At(k), k));
    design.Parts.push_back(named);
    out.Overlap = IronRefusal(design);
    // With iron in rows 0, 2 and 3 and a magnet in row 1, the check of row 2 first tries rows 1
    // and 2 together, then the pairs 0 and 2, and 2 and 3. It ends at the first refusal.
    for (int k = 0; k < rowCount() && out.Overlap.isEmpty(); ++k) {
        if (k == row || !std::holds_alternative<IronPart>(At(k)))
            continue;
        design.Parts = {Named(At(k), k)};
        // An iron part that is refused by itself would make every pair with it fail; its fault is
        // shown on its own row.
        if (!IronRefusal(design).isEmpty())
            continue;
        // Keeps the pair in table order: for row 2, row 0 goes before it and row 3 after it. Both
        // rows of a pair therefore ask about the same design.
        design.Parts.insert(k < row ? design.Parts.end() : design.Parts.begin(), named);
        out.Overlap = IronRefusal(design);
    }
    return out;
}

// Spreads the iron checks over the cells: outline and overlap on the four length columns, material
// on its own. Nothing is kept between calls, so the answer follows changes in the other rows.
QStringList MagnetTableModel::Reasons(int row, const Part& part, int column) const
{
    if (!std::holds_alternative<IronPart>(part))
        return PartReasons(part, column);
    const IronReasons iron = IronProblems(row, part);
    QStringList out;
    if (IsLengthColumn(column))
        for (const QString& reason : {iron.Outline, iron.Overlap})
            if (!reason.isEmpty())
                out.append(reason);
    if (column == MaterialColumn && !iron.Material.isEmpty())
        out.append(iron.Material);
    return out;
}

// A valid parent is a cell, and cells have no children in a table model.
int MagnetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Short names for running text, used in the undo labels and the list of problems. The header's
// titles, with their units and line breaks, are kept apart in headerData.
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
    case MuRColumn:
        return QStringLiteral("\u03bcr");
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

// The minus is the typographic sign U+2212, not a hyphen, so text taken from a cell has to be
// converted before it is compared with "-z" or read as a number.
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

// Says which cells have a meaning for a kind of part; data, flags and Edited all rely on it. It
// has to agree with the variant's types: once a column is let through, data reads the magnet, coil
// or iron pointer without testing it again. A column not listed here counts as not applying.
bool MagnetTableModel::Applies(PartKind kind, int column)
{
    switch (column) {
    case KindColumn:
    case Name:
    case ZFrom:
    case OuterRadius:
        return true;
    case ZTo:
    case InnerRadius:
        // A sphere is given by its bottom and its outer radius, which leaves the other two sides
        // nothing to add.
        return kind != PartKind::Sphere;
    case MaterialColumn:
        return kind != PartKind::Coil;
    case Remanence:
    case DirectionColumn:
    case Temperature:
    case MuRColumn:
        return kind == PartKind::AxialMagnet || kind == PartKind::RadialMagnet || kind == PartKind::Sphere;
    case Slices:
    case NI:
        return kind == PartKind::AxialMagnet || kind == PartKind::RadialMagnet;
    case Turns:
    case Current:
        return kind == PartKind::Coil;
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
        // Rows without a warning, and the other roles, take the base class's answer.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The header carries the shown unit, so a change of unit has to be announced for the header as
    // well as for the cells.
    const QString unit = UnitLabel(m_display);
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
        case MuRColumn:
            return QStringLiteral("\u03bcr");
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
            return QStringLiteral("Axial magnet, radial magnet, polygon magnet (its corners edited below), coil, "
                                  "soft iron or sphere; a magnet at an angle is named by it");
        case Remanence:
            return QStringLiteral("Remanence in tesla at 20 \u00b0C: a grade's nominal value, or typed in (Custom)");
        case DirectionColumn:
            return QStringLiteral("Direction of magnetisation: along the axis (\u00b1z), radial (\u00b1r, + outward) "
                                  "or a number of degrees from +z toward +r");
        case Temperature:
            return QStringLiteral("The magnet's temperature; blank: the design's (shown in grey)");
        case MuRColumn:
            return QStringLiteral("Relative recoil permeability, at least 1: one number, or two along and across "
                                  "the magnetisation (1.05, 1.2); blank: the grade's (shown in grey)");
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
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const PartKind kind = KindOf(At(index.row()));
    const int column = index.column();
    // Iron's box is edited only where it is the iron's rectangle; an outline's points have a
    // table of their own.
    const auto* magnet = std::get_if<MagnetPart>(&At(index.row()));
    // The NI is worked out from the other cells and is not typed. The order of the tests matters:
    // std::get on the iron is reached only after the kind has been found to be iron. setData asks
    // these flags too, so a cell that is read-only here cannot be changed through the model
    // either.
    const bool editable = column != NI && Applies(kind, column) &&
                          (kind != PartKind::Iron || !IsLengthColumn(column) ||
                           IsRectangle(std::get<IronPart>(At(index.row())).Outline)) &&
                          !(magnet && !magnet->Outline.empty() && IsLengthColumn(column));
    return editable ? f | Qt::ItemIsEditable : f;
}

QVariant MagnetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Part& row = At(index.row());
    const PartKind kind = KindOf(row);
    const int column = index.column();
    const auto* sphere = std::get_if<SpherePart>(&row);
    // A sphere's magnet cells are read from a magnet made of it. `m` then points into this local
    // copy, so it is good only within this call.
    const MagnetPart body = sphere ? BodyMagnet(*sphere) : MagnetPart{};
    const auto* m = sphere ? &body : std::get_if<MagnetPart>(&row);
    const auto* c = std::get_if<CoilPart>(&row);
    const auto* iron = std::get_if<IronPart>(&row);
    const bool applies = Applies(kind, column);
    // The display role answers a few cells in its own way and falls through to the edit role for
    // the rest.
    switch (role) {
    case Qt::DisplayRole:
        // A remanence derived from a hand-written NI has 15 digits; six tell a designer enough
        // (the NI column shows the value saved, the cell's editor all digits).
        if (column == Remanence && m)
            return QString::number(ShownRemanence(*m), 'g', 6);
        if (column == Temperature && m && !m->Temperature)
            return Number(m_temperature);
        if (column == MuRColumn && m && !m->MuR)
            return QString::fromStdString(DefaultRecoilText(*m));
        [[fallthrough]];
    case Qt::EditRole: {
        // This must come before the switch, whose branches use `m`, `c` and `iron` without a null
        // test.
        if (!applies)
            return QString();
        const PartBox box = BoxOf(row);
        switch (column) {
        case KindColumn:
            return QString::fromStdString(KindText(row));
        case Name:
            return QString::fromStdString(std::visit([](const auto& p) { return p.Name; }, row));
        case ZFrom:
            return Lengths().Show(box.ZBottom);
        case ZTo:
            return Lengths().Show(box.ZTop);
        case InnerRadius:
            return Lengths().Show(box.RInner);
        case OuterRadius:
            return Lengths().Show(box.ROuter);
        case MaterialColumn:
            // Coils have been turned away by Applies, so a part without a magnet pointer is iron
            // here.
            return m ? QString::fromStdString(MaterialText(*m)) : QString::fromStdString(IronMaterialText(*iron));
        case Remanence:
            return Number(ShownRemanence(*m));
        case DirectionColumn:
            // An angle stays the number it was given.
            return m->Angle ? Number(*m->Angle) : DirectionText(m->Magnetisation);
        case Temperature:
            return m->Temperature ? Number(*m->Temperature) : QString();
        case MuRColumn:
            return QString::fromStdString(RecoilText(m->MuR, m->MuRAcross));
        case Slices:
            return QString::number(m->Slices);
        case Turns:
            return Number(c->Turns);
        case Current:
            return Number(c->Current);
        case NI: {
            // Depends on the design's temperature when the magnet has none of its own. A value
            // that is not finite leaves the cell empty.
            const double ni = SignedNI(*m, m_temperature);
            return std::isfinite(ni) ? Number(ni) : QString();
        }
        default:
            return {};
        }
    }
    // The row itself is asked whether it is a magnet, since `m` is set for a sphere too, and
    // Edited takes no angle for a sphere.
    case kOpenChoiceRole:
        // Iron's material takes a permeability, a magnet's direction an angle, besides the choices.
        return (column == MaterialColumn && iron) || (column == DirectionColumn && std::holds_alternative<MagnetPart>(row));
    case Qt::TextAlignmentRole:
        if (column == KindColumn || column == Name || column == MaterialColumn || column == DirectionColumn)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The design's temperature stands in for a blank one: grey, as a hint.
        if ((column == Temperature && m && !m->Temperature) || (column == MuRColumn && m && !m->MuR))
            return QBrush(QColor(140, 140, 140));
        return {};
    case Qt::BackgroundRole:
        // The first match decides the colour: problem, then warning, then read-only. An iron
        // outline that is refused is therefore red although its length cells cannot be edited.
        if (!Reasons(index.row(), row, column).isEmpty())
            return QBrush(kProblemColour);
        if (column == Temperature && TemperatureWarning(row))
            return QBrush(kWarningColour);
        if (!(flags(index) & Qt::ItemIsEditable))
            return QBrush(kReadOnlyColour);
        return {};
    // Keeps the same precedence as the background, so the text explains the colour; the general
    // hints come last.
    case Qt::ToolTipRole: {
        const QStringList reasons = Reasons(index.row(), row, column);
        if (!reasons.isEmpty())
            return reasons.join(QLatin1Char('\n'));
        if (column == Temperature)
            if (const auto warning = TemperatureWarning(row))
                return *warning;
        if (iron && column == MaterialColumn)
            return QStringLiteral("A relative permeability (\u03bcr 1000), a built-in B-H curve, or B-H table "
                                  "(its points below)");
        if (iron && applies) {
            if (IsRectangle(iron->Outline))
                return QStringLiteral("Soft iron: a rectangle; type its sides here or edit its points below");
            const PartBox b = BoxOf(row);
            return QStringLiteral("Soft iron: an outline of %1 points inside r %2 to %3, z %4 to %5 (%6); "
                                  "edit its points below")
                .arg(iron->Outline.size())
                .arg(Lengths().Show(b.RInner), Lengths().Show(b.ROuter), Lengths().Show(b.ZBottom),
                     Lengths().Show(b.ZTop), UnitLabel(m_display));
        }
        if (const auto* polygon = std::get_if<MagnetPart>(&row);
            polygon && !polygon->Outline.empty() && IsLengthColumn(column)) {
            const PartBox b = BoxOf(row);
            return QStringLiteral("A polygon magnet: an outline of %1 points inside r %2 to %3, z %4 to %5 (%6); "
                                  "edit its points below")
                .arg(polygon->Outline.size())
                .arg(Lengths().Show(b.RInner), Lengths().Show(b.ROuter), Lengths().Show(b.ZBottom),
                     Lengths().Show(b.ZTop), UnitLabel(m_display));
        }
        if (column == MaterialColumn && m) {
            // A name that is no known grade, such as Custom, finds nothing and gets the plain text
            // below.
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

// Compares the magnet's temperature, or the design's when it is blank, with the limit of its
// grade. Without a known grade there is no limit and no warning. The limit itself is allowed: with
// a maximum of 80, 80 gives nothing and 80.5 gives the warning.
std::optional<QString> MagnetTableModel::TemperatureWarning(const Part& row) const
{
    const auto* sphere = std::get_if<SpherePart>(&row);
    const MagnetPart body = sphere ? BodyMagnet(*sphere) : MagnetPart{};
    const auto* m = sphere ? &body : std::get_if<MagnetPart>(&row);
    const Material* grade = m ? FindMaterial(m->Material) : nullptr;
    if (!grade)
        return std::nullopt;
    const double t = m->Temperature.value_or(m_temperature);
    if (!(t > grade->MaxTemperature))
        return std::nullopt;
    return QStringLiteral("%1 \u00b0C is above the maximum working temperature of %2 (%3 \u00b0C)")
        .arg(Number(t), Latin(grade->Name))
        .arg(grade->MaxTemperature);
}

// Builds the changed part on a copy and leaves the table alone, which lets CheckText try a text
// out. Nothing is returned when the text cannot be read or the part could not hold the value; a
// value that reads but is wrong mostly comes back as a part, for Reasons to mark.
std::optional<Part> MagnetTableModel::Edited(int index, int column, const QString& text) const
{
    const Part& row = At(index);
    const std::string t = text.trimmed().toStdString();
    if (!Applies(KindOf(row), column))
        return std::nullopt;
    Part out = row;
    double v = 0;
    // Handled first because a new kind can make the part another type, while the code below counts
    // on the type it has now.
    if (column == KindColumn)
        return WithKindText(row, t);
    if (column == Name) {
        std::visit([&t](auto& p) { p.Name = t; }, out);
        return out;
    }
    // Each path in this block returns, so the code after it does not meet iron.
    if (const auto* iron = std::get_if<IronPart>(&row)) {
        if (column == MaterialColumn) {
            const auto edited = WithIronMaterial(*iron, t);
            return edited ? std::optional<Part>(*edited) : std::nullopt;
        }
        // A rectangle stays one: its sides in order, as the file's r and z give them.
        PartBox b = BoxOf(row);
        double& side = BoxValue(b, column);
        // The column is tested before Read, which writes the new side into the box. Sides out of
        // order are refused rather than marked, unlike a magnet's: in a rectangle from r 1 to 2,
        // an inner radius of 3 fails because 2 is not above 3.
        if (!IsLengthColumn(column) || !IsRectangle(iron->Outline) || !Lengths().Read(text, side, side) ||
            !(b.ROuter > b.RInner && b.ZTop > b.ZBottom))
            return std::nullopt;
        IronPart edited = *iron;
        edited.Outline = RectangleOutline(b.RInner, b.ROuter, b.ZBottom, b.ZTop);
        return edited;
    }
    switch (column) {
    case ZFrom:
    case ZTo:
    case InnerRadius:
    case OuterRadius: {
        // A polygon magnet's box is its outline's: the outline is the design file's to edit.
        if (const auto* m = std::get_if<MagnetPart>(&row); m && !m->Outline.empty())
            return std::nullopt;
        PartBox b = BoxOf(row);
        double& side = BoxValue(b, column);
        if (!Lengths().Read(text, side, side))
            return std::nullopt;
        // The sides are taken as typed, even when they turn a magnet inside out, so that the user
        // can correct them one at a time; PartReasons marks the cells meanwhile. The visitor is
        // compiled for iron as well, though iron has already returned, hence the test that leaves
        // it out.
        std::visit(
            [&b](auto& p) {
                using P = std::decay_t<decltype(p)>;
                // A changed outer radius shows which of the two cells was typed in. For a sphere
                // with its centre at 5 and radius 2, the bottom is 3: typing 4 there moves the
                // centre to 6, while typing 3 as the radius keeps the centre at 5.
                if constexpr (std::is_same_v<P, SpherePart>) {
                    // Its bottom moves it, its outer radius sizes it about its centre.
                    if (b.ROuter != p.Radius)
                        p.Radius = b.ROuter;
                    else
                        p.Z = b.ZBottom + p.Radius;
                } else if constexpr (!std::is_same_v<P, IronPart>) {
                    p.RInner = b.RInner;
                    p.ROuter = b.ROuter;
                    p.ZBottom = b.ZBottom;
                    p.ZTop = b.ZTop;
                }
            },
            out);
        return out;
    }
    case Turns:
    case Current: {
        if (!ParseReal(t, v))
            return std::nullopt;
        // Applies lets these two columns through for coils alone, so the part is known to be one.
        auto& c = std::get<CoilPart>(out);
        (column == Turns ? c.Turns : c.Current) = v;
        return out;
    }
    default:
        break;
    }
    if (const auto* sphere = std::get_if<SpherePart>(&row)) {
        // The magnet cells edit the sphere's body as a magnet's; a sphere is magnetised along z.
        const QString d = text.trimmed().replace(QChar(0x2212), QLatin1Char('-'));
        // Has to be turned away here, because EditedMagnet would accept a radial direction or an
        // angle.
        if (column == DirectionColumn && d != QLatin1String("+z") && d != QLatin1String("-z"))
            return std::nullopt;
        // The sphere goes through a magnet and back: its body is edited, then WithBody puts the
        // result into the sphere.
        const std::optional<Part> body = EditedMagnet(BodyMagnet(*sphere), column, text);
        if (!body)
            return std::nullopt;
        return Part(WithBody(*sphere, std::get<MagnetPart>(*body)));
    }
    // Only magnets are left: iron and spheres have returned, and every column that applies to a
    // coil has been dealt with above.
    return EditedMagnet(std::get<MagnetPart>(out), column, text);
}

// Edits the cells that magnets and spheres share, on its own copy of the magnet. Lengths, name and
// kind are not handled here and give nothing.
std::optional<Part> MagnetTableModel::EditedMagnet(MagnetPart m, int column, const QString& text)
{
    const std::string t = text.trimmed().toStdString();
    // The magnet as it came in, returned when the text says what the cell already shows.
    const Part out = m;
    double v = 0;
    switch (column) {
    case Remanence:
        // A negative remanence is refused, since the sign of the magnetisation belongs to the
        // direction.
        if (!ParseReal(t, v) || v < 0)
            return std::nullopt;
        // Closing the editor with the value it opened with leaves the magnet as it was; otherwise
        // a magnet with a named grade would go through WithRemanence without having been changed.
        return v == ShownRemanence(m) ? out : Part(WithRemanence(m, v));
    case Slices: {
        int n = 0;
        if (!ParseInt(t, n))
            return std::nullopt;
        // Zero and negative numbers are taken as well; the range is left to PartReasons, which
        // marks the cell.
        m.Slices = n;
        return m;
    }
    case Temperature:
        if (t.empty()) {
            // Blank means that the magnet follows the design's temperature again.
            m.Temperature.reset();
            return m;
        }
        if (!ParseReal(t, v))
            return std::nullopt;
        m.Temperature = v;
        return m;
    case MaterialColumn:
        return t == MaterialText(m) ? out : Part(WithMaterial(m, t));
    case MuRColumn: {
        std::optional<double> along, across;
        if (!ReadRecoilText(t, along, across))
            return std::nullopt;
        // Each number given must be finite and at least 1: 1 passes, 0.99 does not, and the
        // negation also catches a value that is not a number.
        for (const auto& mu : {along, across})
            if (mu && !(*mu >= 1 && std::isfinite(*mu)))
                return std::nullopt;
        // Both are replaced together from fresh values, so nothing of an earlier pair stays
        // behind.
        m.MuR = along;
        m.MuRAcross = across;
        return m;
    }
    case DirectionColumn: {
        // The cells show U+2212 while the names below are spelled with a hyphen; a typed "−30"
        // becomes "-30" before it is read as a number.
        const QString d = text.trimmed().replace(QChar(0x2212), QLatin1Char('-'));
        const std::pair<const char*, Direction> directions[] = {
            {"+z", Direction::PlusZ}, {"-z", Direction::MinusZ}, {"+r", Direction::PlusR}, {"-r", Direction::MinusR}};
        for (const auto& [name, dir] : directions)
            if (d == QLatin1String(name)) {
                m.Magnetisation = dir;
                // data shows an angle in preference to the direction, so one left here would hide
                // the choice just made.
                m.Angle.reset();
                return m;
            }
        // Or degrees from +z toward +r.
        if (!ParseReal(d.toStdString(), v) || !(std::abs(v) <= 360))
            return std::nullopt;
        // From -360 to 360 with both ends allowed: 360 is taken, 361 is not. The angle is kept as
        // typed even where it matches a named direction, so 90 stays 90 in the cell.
        m.Angle = v;
        // One of the four directions goes along with the angle: the one DirectionOfMagnetAngle
        // finds, or +r when it finds none.
        m.Magnetisation = DirectionOfMagnetAngle(v).value_or(Direction::PlusR);
        return m;
    }
    default:
        return std::nullopt;
    }
}

// Judges a text before it is entered, by the same Edited that setData uses, so the two agree.
// Nothing is returned when all is well. The flag is true for a text that would be refused and
// false for one that would be taken but marked.
std::optional<CellCheck> MagnetTableModel::CheckText(const QModelIndex& index, const QString& text) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return std::nullopt;
    const int column = index.column();
    const std::optional<Part> edited = Edited(index.row(), column, text);
    if (!edited) {
        double v = 0;
        if (const auto* iron = std::get_if<IronPart>(&At(index.row()))) {
            if (column == MaterialColumn)
                return CellCheck{QStringLiteral("expected \u03bcr and a number (\u03bcr 1000), a B-H curve (%1) or %2, "
                                                "found \"%3\"")
                                     .arg(QString::fromStdString([] {
                                              std::string names;
                                              for (const std::string& n : BuiltInIronMaterials())
                                                  names += (names.empty() ? "" : ", ") + n;
                                              return names;
                                          }()),
                                          QString::fromLatin1(kBHTableText), text),
                                 true};
            PartBox b = BoxOf(At(index.row()));
            // Edited says only that it refused, so the box is built once more to find out why. If
            // the text is no length at all, the general message at the end applies.
            double& side = BoxValue(b, column);
            if (IsLengthColumn(column) && Lengths().Read(text, side, side)) {
                // The rectangle's sides out of order: the checks of a magnet's sides say which.
                for (const CoilProblem& p : CheckCoil(Coil{b.ZBottom, b.ZTop, b.RInner, b.ROuter, 1, 1, 0}))
                    if (ColumnOf(p.Value) == column && p.Reason != "the magnet has zero height")
                        return CellCheck{QString::fromStdString(p.Reason) + QStringLiteral(": a rectangle of iron keeps "
                                                                                           "its sides in order"), true};
                try {
                    // Reached when no side out of order was found for this column. A rectangle
                    // without height, passed over above, is judged here as an outline.
                    CheckOutline(std::get<IronPart>(Named(*iron, index.row())).Name,
                                 RectangleOutline(b.RInner, b.ROuter, b.ZBottom, b.ZTop));
                } catch (const InputError& e) {
                    return CellCheck{QString::fromStdString(e.what()), true};
                }
            }
        }
        // A magnet's remanence that reads as a number can have been refused only for being
        // negative, as with -1.2.
        if (column == Remanence && ParseReal(text.trimmed().toStdString(), v))
            return CellCheck{QStringLiteral("Br must not be negative: choose \u2212z to turn the magnet round"), true};
        // Must stand before the general message on directions, which offers choices a sphere does
        // not have.
        if (column == DirectionColumn && std::holds_alternative<SpherePart>(At(index.row())))
            return CellCheck{QStringLiteral("a sphere is magnetised along the axis: expected +z or \u2212z, found \"%1\"")
                                 .arg(text),
                             true};
        if (column == DirectionColumn)
            return CellCheck{QStringLiteral("expected +z, \u2212z, +r, \u2212r or an angle in degrees from \u2212360 to "
                                            "360 (from +z toward +r), found \"%1\"")
                                 .arg(text),
                             true};
        if (column == KindColumn) {
            QStringList kinds;
            for (const std::string& k : KindChoices())
                kinds.append(QString::fromStdString(k));
            // The last kind is split off to follow "or" in the message. The list of choices must
            // not be empty for this.
            const QString last = kinds.takeLast();
            return CellCheck{QStringLiteral("expected %1 or %2, found \"%3\"").arg(kinds.join(QStringLiteral(", ")), last, text),
                             true};
        }
        if (column == MuRColumn) {
            std::optional<double> along, across;
            // The text reads, so it was the range that refused it; otherwise the message is about
            // the form of the text.
            if (ReadRecoilText(text.trimmed().toStdString(), along, across))
                return CellCheck{QStringLiteral("the recoil permeability must be at least 1 (1: a rigid magnet), found "
                                                "\"%1\"").arg(text),
                                 true};
            return CellCheck{QStringLiteral("expected a number, two (along and across the magnetisation) or nothing, "
                                            "found \"%1\"").arg(text),
                             true};
        }
        if (column == Slices)
            return CellCheck{QStringLiteral("expected a whole number, found \"%1\"").arg(text), true};
        if (column == Temperature)
            return CellCheck{QStringLiteral("expected a number or nothing, found \"%1\"").arg(text), true};
        // What remains are the plain numbers: lengths, turns and current.
        return CellCheck{QStringLiteral("expected a number, found \"%1\"").arg(text), true};
    }
    // The part as it would become is checked, not the one stored; iron is compared with the other
    // rows as they stand.
    const QStringList reasons = Reasons(index.row(), *edited, column);
    if (reasons.isEmpty())
        return std::nullopt;
    return CellCheck{reasons.join(QStringLiteral("; ")), false};
}

// A false return leaves the row untouched. A part with a problem is still entered, to be marked
// and put right later. The whole part is stored rather than the one cell, since an edit may change
// several values at once, such as a direction that also clears the angle.
bool MagnetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    const std::optional<Part> edited = Edited(index.row(), index.column(), value.toString());
    if (!edited)
        return false;
    PushSet(index.row(), *edited,
            QStringLiteral("Edit %1 of row %2").arg(ColumnName(index.column())).arg(index.row() + 1));
    return true;
}

// Changes how lengths are shown and read, not the parts themselves; scaling the numbers to another
// unit is not done here.
void MagnetTableModel::SetLengthUnits(LengthUnit design, LengthUnit display)
{
    if (design == m_length && display == m_display)
        return;
    m_length = design;
    m_display = display;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no rows the last index would be for row -1, so an empty table announces only its
    // header.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void MagnetTableModel::SetDesignTemperature(double temperature)
{
    if (temperature == m_temperature)
        return;
    m_temperature = temperature;
    if (rowCount() > 0) {
        // The whole table is announced because blank temperatures, the NI and the warning colours
        // can all depend on this value.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        // The row numbers carry the warning sign, which may come or go with the temperature.
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

// One line for each distinct reason in a row, named after the first column that shows it, for
// example "Row 2, turns: the number of turns must be above 0". The same reason in another row is
// listed again.
QStringList MagnetTableModel::Problems() const
{
    QStringList out;
    for (int i = 0; i < rowCount(); ++i) {
        const Part& row = At(i);
        QStringList seen;  // a problem of two values (zero height) is named once, at the first
        const auto* magnet = std::get_if<MagnetPart>(&row);
        // Polygon magnets count here along with iron: for both, the fault lies in the point list,
        // so the message says "outline" instead of naming a side.
        const bool iron = std::holds_alternative<IronPart>(row) || (magnet && !magnet->Outline.empty());
        for (int column = 0; column < ColumnCount; ++column)
            for (const QString& reason : Reasons(i, row, column))
                if (!seen.contains(reason)) {
                    seen.append(reason);
                    const QString name = iron && IsLengthColumn(column) ? QStringLiteral("outline") : ColumnName(column);
                    out.append(QStringLiteral("Row %1, %2: %3").arg(i + 1).arg(name, reason));
                }
    }
    return out;
}

// The temperature warnings alone, in the words of the cell's tooltip. They are kept apart from
// Problems, because a magnet above its working temperature is still a valid part.
QStringList MagnetTableModel::Warnings() const
{
    QStringList out;
    for (int i = 0; i < rowCount(); ++i)
        if (const auto warning = TemperatureWarning(At(i)))
            out.append(QStringLiteral("Row %1: %2").arg(i + 1).arg(*warning));
    return out;
}
