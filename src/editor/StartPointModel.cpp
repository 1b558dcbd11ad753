/*
 * Presents the start points as an editable two-column table, r then z. Rows keep the stored
 * numbers, and m_length converts them to display text and typed text back. An accepted edit goes
 * from setData to PushSet, whose undo command changes the row and signals the views.
 */
#include "editor/StartPointModel.h"


StartPointModel::StartPointModel(QUndoStack& undo, QObject* parent) : RowListModel<StartPoint>(undo, parent) {}

int StartPointModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant StartPointModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StartPoint& p = At(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_length.Show(index.column() == 0 ? p.R : p.Z);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant StartPointModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return PointColumnHeader(section, m_length.Display);
}

Qt::ItemFlags StartPointModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool StartPointModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    // Edits a copy, so text that Read refuses leaves the row untouched. A value equal to the old
    // one still returns true, though PushSet then pushes no command.
    StartPoint p = At(index.row());
    double& held = index.column() == 0 ? p.R : p.Z;
    if (!m_length.Read(value.toString(), held, held))
        return false;
    PushSet(index.row(), p,
            QStringLiteral("Edit %1 of start point %2").arg(index.column() == 0 ? 'r' : 'z').arg(index.row() + 1));
    return true;
}

void StartPointModel::SetLengthUnits(LengthUnit design, LengthUnit display)
{
    if (design == m_length.Design && display == m_length.Display)
        return;
    // The stored numbers and the undo stack stay as they are; only their display changes.
    m_length = {design, display};
    emit headerDataChanged(Qt::Horizontal, 0, 1);
    // With no rows, the last index would be row -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
}
