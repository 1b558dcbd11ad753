#pragma once
// The ways between a design and a magnet data file, and a design in another length unit: what
// `convert` and the Magnets page share, so that both refuse and keep the same things.

#include "model/data/Design.h"
#include "model/data/MagnetDocument.h"

#include <string>

// The magnet data file of a design: its axially magnetised magnets in part order (each NI that
// of its remanence at its temperature, or the NI it carries) and its start points. Throws
// InputError "where: part 2 ("drive") is a current coil, ..." for the first part such a file
// cannot hold (a radially magnetised magnet, a coil, soft iron).
MagnetDocument MagnetDocumentOfDesign(const Design& design, const std::string& where);

// The design of a whole magnet data file whose lengths are in `unit`: its coils as axially
// magnetised magnets with their NI kept exactly, its line-data section as the design's lines.
Design DesignOfMagnetDocument(const MagnetDocument& document, LengthUnit unit);

// The same physical design with its lengths in `unit`: every radius, height, outline point and
// start point scaled; remanences, NI (a magnetisation, whatever the unit), turns, currents and
// temperatures as they were. A scale of ten is one exact multiplication or division.
Design DesignInUnit(const Design& design, LengthUnit unit);
