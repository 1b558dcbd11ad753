#pragma once
// The parts table of the Magnets page: one row per part of the design in file order. Columns:
// the kind, the name, z from, z to, inner and outer radius, then a magnet's material, Br (T),
// direction (a word or an angle), temperature, recoil permeability and slices, a coil's turns and
// current, and the read-only NI a magnet stands for. A polygon magnet shows the box around its
// outline, read-only, as iron given by an outline does (its corners are edited in IronPointModel). A cell that does not apply to the row's kind is blank and grey. An iron row given as
// a rectangle edits its r and z like a magnet; one given as an outline shows the box around it,
// read-only (its points are edited in IronPointModel); its material cell takes a relative
// permeability, a built-in B-H curve or "B-H table". A cell with a problem is coloured and names
// its reason in its tooltip; a magnet above its grade's maximum working temperature is marked as
// a warning. Lengths are shown and typed in the display unit and held in the design's.

#include "editor/CellCheck.h"
#include "editor/DisplayLength.h"
#include "editor/PartRow.h"
#include "editor/RowListModel.h"
#include "model/data/Units.h"

#include <optional>

class MagnetTableModel : public RowListModel<Part> {
public:
    enum Column {
        KindColumn,
        Name,
        ZFrom,
        ZTo,
        InnerRadius,
        OuterRadius,
        MaterialColumn,
        Remanence,
        DirectionColumn,
        Temperature,
        MuRColumn,
        Slices,
        Turns,
        Current,
        NI,
        ColumnCount
    };

    explicit MagnetTableModel(QUndoStack& undo, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Text as typed (numbers, a name, a material's name, a kind, "+z" ... "-r"); an undoable edit.
    // False, and no change, for text the cell cannot hold (CheckText says why).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The design's unit holds the lengths; the display unit shows them and reads what is typed.
    void SetLengthUnits(LengthUnit design, LengthUnit display);
    LengthUnit DisplayUnit() const { return m_display; }
    // The design's temperature is that of a magnet that gives none.
    void SetDesignTemperature(double temperature);

    // What typing `text` into the cell would do: nothing when it is fine; otherwise the reason,
    // and whether the cell refuses it (not a number, a negative Br) or takes it and marks it.
    std::optional<CellCheck> CheckText(const QModelIndex& index, const QString& text) const;

    // The problems of every row, "Row 2, inner radius: <reason>", in row and column order; an
    // iron row's are named "outline" and "material".
    QStringList Problems() const;
    // What a user should know but may go on with: "Row 2: 120 °C is above ...".
    QStringList Warnings() const;

    static QString ColumnName(int column);
    static QString DirectionText(Direction dir);
    // Whether the column means something for a row of that kind.
    static bool Applies(PartKind kind, int column);

    // What the design's checks say of an iron row (empty where they find nothing): its outline,
    // its material, and its overlap with another part (naming both).
    struct IronReasons {
        QString Outline, Material, Overlap;
    };
    // `part` is checked as if it stood in `row`.
    IronReasons IronProblems(int row, const Part& part) const;

private:
    // An edit of a magnet cell (remanence, Nz, temperature, material, direction) of `m`.
    static std::optional<Part> EditedMagnet(MagnetPart m, int column, const QString& text);
    std::optional<Part> Edited(int row, int column, const QString& text) const;
    QStringList Reasons(int row, const Part& part, int column) const;
    DisplayLength Lengths() const { return {m_length, m_display}; }
    std::optional<QString> TemperatureWarning(const Part& row) const;

    LengthUnit m_length = LengthUnit::Centimetre;
    LengthUnit m_display = LengthUnit::Centimetre;
    double m_temperature = 20;
};
