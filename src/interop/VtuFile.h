#pragma once
// VTK's XML unstructured grid (.vtu), as ParaView reads it: points, cells and named arrays on
// either, written as ASCII with every number in its shortest round-trip form (the CSV files'
// numbers, so that both read back to the same doubles).
//
// Written here rather than through VTK's libraries: the format is a few XML elements, and the
// development packages of VTK are larger than the rest of the build put together.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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

// The same file for a grid too large to hold: every value is asked for as it is written, and the
// text goes to `write` in blocks of about a megabyte. Items (points, cells) are asked for in
// order, 0, 1, 2, ..., once per array that holds them.
struct VtuSource {
    struct Array {
        std::string Name;
        int Components = 1;
        bool Whole = false;
        std::function<void(std::size_t item, double* values)> Values;  // Components of them
    };
    std::size_t Points = 0, Cells = 0;
    std::function<std::array<double, 3>(std::size_t point)> Point;
    // A cell's point indices (into `ids`, which it fills) and its VTK type.
    std::function<int(std::size_t cell, std::vector<int>& ids)> Cell;
    std::vector<Array> PointData, CellData;
};
// std::invalid_argument for a cell that refers to no point (part of the text may be written).
void WriteVtu(const VtuSource& source, const std::function<void(std::string_view)>& write);
