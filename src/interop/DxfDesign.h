#pragma once
// Designs from DXF sections and back (DxfSection.h, LayerMap.h).

#include "model/data/Design.h"

#include <optional>
#include <string>
#include <vector>

struct DxfImport {
    Design Result;
    std::vector<std::string> Report;  // what was left out and how the arcs were cut, one line each
};

// The design of a DXF section: each closed region of a part's layer one part, in the file's
// order. Lengths in `unit` when given, else in the header's $INSUNITS (mm, cm, m or in). A
// magnet's axis-aligned rectangle is a magnet of r and z, any other region (or any region, when
// the map says outline = true) a polygon magnet. InputError naming the entity for a coil region
// that is not an axis-aligned rectangle, regions that overlap, an iron or magnet outline that
// crosses itself, and everything ReadDxfSection refuses.
DxfImport ImportDxf(const std::string& path, const std::optional<std::string>& mapPath,
                    std::optional<LengthUnit> unit, double chord);

struct DxfExport {
    std::string Dxf;  // the DXF text
    std::string Map;  // the mapping file that reads it back as the same design
};

// Every part as a closed polyline on its own layer (LayerOfPart); InputError for a part that
// cannot be drawn so.
DxfExport ExportDxf(const Design& design);

// The $INSUNITS code of a unit (mm 4, cm 5, m 6, in 1), and the unit of a code.
int InsUnitsOf(LengthUnit unit);
std::optional<LengthUnit> UnitOfInsUnits(int code);
