#pragma once
// An r-z section drawn in a DXF file (x = r, y = z): its closed regions, each a polygon, and the
// writing of polygons back as closed polylines. Read through dxflib.
//
// Closed polylines (LWPOLYLINE, POLYLINE) are regions of their own; lines, arcs and open
// polylines of one layer are joined end to end (ends within 1e-6 of the drawing's size meet; points
// within 1e-9 of it are one point, and x within that of 0 is on the axis)
// into closed contours. Arcs, circles and the bulges of polylines become chords whose sagitta is
// at most the chord error. Entities inside blocks, and layers the caller does not want, are left
// out.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DxfRegion {
    std::string Layer;
    std::string Entity;  // how messages name it: "LWPOLYLINE 2F on layer IRON" (the first of a joined contour)
    std::vector<std::array<double, 2>> Points;  // the polygon, not closed (first != last)
};

struct DxfSection {
    std::optional<int> InsUnits;  // the header's $INSUNITS
    double Size = 0;              // the diagonal of the wanted entities' box
    double ChordError = 0;        // the absolute chord error the arcs were cut with
    std::vector<DxfRegion> Regions;
    // Layers left out with their entity counts, for the report.
    std::vector<std::pair<std::string, int>> Skipped;
};

// Reads the section's regions from the layers `wanted` accepts; `chord` is the chord error as a
// fraction of the drawing's size. Throws InputError naming the file and the entity (its handle
// and layer) for an open contour, contours that branch, an entity it cannot read on a wanted
// layer (a spline, an ellipse), a number that is not finite, an arc that would take more than a
// million chords, or a file that is not DXF. Layer names not in UTF-8 are read as Latin-1.
DxfSection ReadDxfSection(const std::string& path, double chord,
                          const std::function<bool(const std::string&)>& wanted);

struct DxfPolygon {
    std::string Layer;
    std::vector<std::array<double, 2>> Points;
    std::vector<double> Bulges;  // of the edge from each point to the next; none: straight
};

// The text of a DXF (R2000) file holding each polygon as a closed LWPOLYLINE on its layer, with
// $INSUNITS = insUnits. Numbers are written to 16 decimals.
std::string FormatDxfSection(const std::vector<DxfPolygon>& polygons, int insUnits);
