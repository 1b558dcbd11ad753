#pragma once
// The line-data table of the editor: the field-line start points (r, z) of the file's optional
// line-data section, in file order, shown and typed in the display unit.

#include "editor/DisplayLength.h"
#include "editor/RowListModel.h"
#include "model/data/Units.h"

struct StartPoint {
    double R = 0, Z = 0;
    bool operator==(const StartPoint&) const = default;
};

class StartPointModel : public RowListModel<StartPoint> {
public:
    explicit StartPointModel(QUndoStack& undo, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A number as typed; an undoable edit. False, and no change, for text that is not a number.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void SetLengthUnits(LengthUnit design, LengthUnit display);

private:
    DisplayLength m_length;
};
