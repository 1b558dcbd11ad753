#pragma once
// VTK's XML unstructured grid (.vtu), as ParaView reads it: points, cells and named arrays on
// either, written as ASCII with every number in its shortest round-trip form (the CSV files'
// numbers, so that both read back to the same doubles).
//
// Written here rather than through VTK's libraries: the format is a few XML elements, and the
// development packages of VTK are larger than the rest of the build put together.

#include <array>
#include <string>
#include <vector>

struct VtuArray {
    std::string Name;
    int Components = 1;          // 1 for a scalar, 3 for a vector
    bool Whole = false;          // Int32 rather than Float64
    std::vector<double> Values;  // Components values per point or cell
};

struct VtuGrid {
    std::vector<std::array<double, 3>> Points;
    std::vector<std::vector<int>> Cells;  // point indices of each cell
    std::vector<int> CellTypes;           // VTK's cell types: 5 a triangle, 9 a quadrilateral
    std::vector<VtuArray> PointData, CellData;
};

// The file's text; std::invalid_argument for arrays whose lengths do not fit the grid.
std::string FormatVtu(const VtuGrid& grid);
