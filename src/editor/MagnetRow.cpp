/*
 * Builds table rows from coils and makes edited copies of them. The edit functions take the row by
 * value, so the caller's row stays as it was. NI is made anew from Br and the row's present
 * direction, so choosing a grade or typing a Br keeps the magnet's direction.
 */
#include "editor/MagnetRow.h"

#include <algorithm>
#include <cmath>

MagnetRow RowOfCoil(const Coil& coil)
{
    MagnetRow row;
    row.Values = coil;
    const Material* grade = MaterialOfNI(coil.NI);
    row.MaterialName = grade != nullptr ? std::string(grade->Name) : std::string(kCustomMaterial);
    row.Br = grade != nullptr ? grade->Br : RemanenceOfNI(coil.NI);
    return row;
}

MagnetRow WithMaterial(MagnetRow row, const std::string& name)
{
    const Material* grade = FindMaterial(name);
    if (grade == nullptr) {
        row.MaterialName = kCustomMaterial;
        return row;
    }
    row.MaterialName = name;
    row.Br = grade->Br;
    row.Values.NI = NIOfRemanence(grade->Br, row.Dir());
    return row;
}

MagnetRow WithRemanence(MagnetRow row, double br)
{
    row.MaterialName = kCustomMaterial;
    row.Br = br;
    row.Values.NI = NIOfRemanence(br, row.Dir());
    return row;
}

MagnetRow WithDirection(MagnetRow row, Direction dir)
{
    if (dir != row.Dir())
        row.Values.NI = -row.Values.NI;
    return row;
}

MagnetRow NextRow(const MagnetRow* last)
{
    if (last == nullptr) {
        MagnetRow row;
        row.Values = Coil{0, 1, 0, 1, 40, 1, 0};
        return WithMaterial(row, "N42");
    }
    MagnetRow row = *last;
    // Swapped ends still stack on top: Zmin 5 and Zmax 2 give a row from 5 to 8, and a flat row at
    // 5 gives 5 to 6.
    const double bottom = std::max(last->Values.Zmin, last->Values.Zmax);
    const double height = std::abs(last->Values.Zmax - last->Values.Zmin);
    row.Values.Zmin = bottom;
    row.Values.Zmax = bottom + (height > 0 ? height : 1);
    return row;
}
