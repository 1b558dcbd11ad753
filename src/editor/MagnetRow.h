#pragma once
// One row of the magnet editor: a coil as the file will hold it, with the material and the
// remanence it was made from. The coil's NI is what is saved; the material and Br are what the
// user chose, and an edit of either (or of the direction) makes the NI anew.

#include "model/data/Magnet.h"
#include "model/data/Materials.h"

#include <string>

struct MagnetRow {
    Coil Values;                                // NI as the file holds it
    std::string MaterialName{kCustomMaterial};  // a grade's name or "Custom"
    double Br = 0;                              // T, as shown and typed

    Direction Dir() const { return DirectionOfNI(Values.NI); }

    // The direction counts too: a magnet of Br 0 turned round (NI -0) is an edit.
    bool operator==(const MagnetRow& o) const
    {
        return Values == o.Values && Dir() == o.Dir() && MaterialName == o.MaterialName && Br == o.Br;
    }
};

// The row of a coil read from a file: the NI kept to the last bit, the grade whose NI it is
// exactly (else Custom) and the remanence it stands for.
MagnetRow RowOfCoil(const Coil& coil);

// The row with the grade chosen: Br is the grade's and NI follows. Custom keeps Br and NI.
MagnetRow WithMaterial(MagnetRow row, const std::string& name);
// The row with a remanence typed in: the material becomes Custom and NI follows.
MagnetRow WithRemanence(MagnetRow row, double br);
// The row magnetised the other way when `dir` differs: NI changes sign, nothing else.
MagnetRow WithDirection(MagnetRow row, Direction dir);

// The row the Add button appends: stacked on top of `last` (same radii, material, direction,
// height and slices) so that the new magnet does not overlap it; an N42 cylinder magnetised
// toward +z, 1 high and 1 in radius, with 40 slices when there is none.
MagnetRow NextRow(const MagnetRow* last);
