#pragma once
// The point lists of the iron part or polygon magnet selected in the parts table: its outline's
// (r, z) corners in the display unit, or an iron's own B-H table's (H in A/m, B in T) points. The
// list is a view of the part's row: every edit, added, removed or moved point is one undoable
// replacement of the row, so that the parts table, its checks and the preview follow it. A polygon
// magnet keeps one corner at least (without any it would be a rectangle).

#include "editor/DisplayLength.h"
#include "editor/MagnetTableModel.h"

#include <QAbstractTableModel>

#include <array>
#include <vector>

class IronPointModel : public QAbstractTableModel {
public:
    enum class List { Corners, BH };  // the outline's corners, or the B-H table

    IronPointModel(MagnetTableModel& parts, List list, QObject* parent = nullptr);

    // Follows the part in `row` (nothing when it is neither iron nor a polygon magnet); called
    // whenever the parts change.
    void SetRow(int row);
    int Row() const { return m_row; }
    // Whether there is a list to edit: an iron part or a polygon magnet, and for the B-H list iron
    // with a table.
    bool Editable() const;
    void SetLengthUnits(LengthUnit design, LengthUnit display);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A number as typed; an undoable edit. False, and no change, for text that is not a number.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Undoable edits of the list. A point added after `at` (-1: at the end) lies halfway to the
    // next one, or beyond the last as far as the one before it.
    void Insert(int at);
    void Remove(int at);
    void Move(int from, int to);

private:
    using Points = std::vector<std::array<double, 2>>;
    Points Current() const;
    void Push(Points points, const QString& text);

    MagnetTableModel& m_parts;
    List m_list;
    int m_row = -1;
    int m_count = 0;
    DisplayLength m_length;
};
