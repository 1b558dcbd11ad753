#pragma once
// The magnets table of the editor: one row per coil in file order, columns z from, z to, inner
// radius, outer radius, material, Br (T), direction, Nz and the read-only NI as the file will
// hold it. A cell with a problem (CheckCoil) is coloured and names its reason in its tooltip.
// Lengths carry the length unit's label; the unit changes no number.

#include "editor/CellCheck.h"
#include "editor/MagnetRow.h"
#include "editor/RowListModel.h"
#include "model/data/Units.h"

#include <optional>

class MagnetTableModel : public RowListModel<MagnetRow> {
public:
    enum Column {
        ZFrom,
        ZTo,
        InnerRadius,
        OuterRadius,
        MaterialColumn,
        Remanence,
        DirectionColumn,
        Slices,
        NI,
        ColumnCount
    };

    explicit MagnetTableModel(QUndoStack& undo, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Text as typed (numbers, a material's name, "+z" or "-z"); an undoable edit. False, and no
    // change, for text the cell cannot hold (CheckText says why).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void SetLengthUnit(LengthUnit unit);

    // What typing `text` into the cell would do: nothing when it is fine; otherwise the reason,
    // and whether the cell refuses it (not a number, a negative Br) or takes it and marks it.
    std::optional<CellCheck> CheckText(const QModelIndex& index, const QString& text) const;

    // The problems of every row, "Row 2, inner radius: <reason>", in row and column order.
    QStringList Problems() const;

    static QString ColumnName(int column);
    static QString DirectionText(Direction dir);

private:
    std::optional<MagnetRow> Edited(const MagnetRow& row, int column, const QString& text) const;

    LengthUnit m_length = LengthUnit::Centimetre;
};
