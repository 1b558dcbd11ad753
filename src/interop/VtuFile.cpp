#include "interop/VtuFile.h"

#include "infra/CsvText.h"

#include <stdexcept>

namespace {

void AppendArrays(std::string& out, const std::vector<VtuArray>& arrays, std::size_t count, const char* where)
{
    for (const VtuArray& a : arrays) {
        if (a.Values.size() != count * std::size_t(a.Components))
            throw std::invalid_argument(std::string("VTU array ") + a.Name + " does not fit the " + where);
        out += "        <DataArray type=\"" + std::string(a.Whole ? "Int32" : "Float64") + "\" Name=\"" + a.Name +
               "\" NumberOfComponents=\"" + std::to_string(a.Components) + "\" format=\"ascii\">\n";
        for (std::size_t i = 0; i < a.Values.size(); ++i) {
            out += a.Whole ? std::to_string(static_cast<long long>(a.Values[i])) : ShortestNumber(a.Values[i]);
            out += (i + 1) % std::size_t(a.Components) == 0 ? '\n' : ' ';
        }
        out += "        </DataArray>\n";
    }
}

}  // namespace

std::string FormatVtu(const VtuGrid& grid)
{
    if (grid.Cells.size() != grid.CellTypes.size())
        throw std::invalid_argument("VTU cells and cell types differ in number");
    std::string out = "<?xml version=\"1.0\"?>\n"
                      "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\">\n"
                      "  <UnstructuredGrid>\n";
    out += "    <Piece NumberOfPoints=\"" + std::to_string(grid.Points.size()) + "\" NumberOfCells=\"" +
           std::to_string(grid.Cells.size()) + "\">\n";
    out += "      <PointData>\n";
    AppendArrays(out, grid.PointData, grid.Points.size(), "points");
    out += "      </PointData>\n      <CellData>\n";
    AppendArrays(out, grid.CellData, grid.Cells.size(), "cells");
    out += "      </CellData>\n      <Points>\n"
           "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
    for (const auto& p : grid.Points)
        out += ShortestNumber(p[0]) + " " + ShortestNumber(p[1]) + " " + ShortestNumber(p[2]) + "\n";
    out += "        </DataArray>\n      </Points>\n      <Cells>\n"
           "        <DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
    long long offset = 0;
    std::string offsets, types;
    for (std::size_t c = 0; c < grid.Cells.size(); ++c) {
        for (std::size_t k = 0; k < grid.Cells[c].size(); ++k) {
            if (grid.Cells[c][k] < 0 || std::size_t(grid.Cells[c][k]) >= grid.Points.size())
                throw std::invalid_argument("VTU cell refers to no point");
            out += std::to_string(grid.Cells[c][k]) + (k + 1 < grid.Cells[c].size() ? " " : "\n");
        }
        offset += static_cast<long long>(grid.Cells[c].size());
        offsets += std::to_string(offset) + "\n";
        types += std::to_string(grid.CellTypes[c]) + "\n";
    }
    out += "        </DataArray>\n        <DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n" + offsets;
    out += "        </DataArray>\n        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n" + types;
    out += "        </DataArray>\n      </Cells>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
    return out;
}
