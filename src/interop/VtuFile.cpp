/*
 * Writes an unstructured grid as ASCII XML, pulling the values out of callbacks while the text is
 * being produced. WriteVtu walks the source in file order (point arrays, cell arrays, coordinates,
 * then the cells three times) and pushes everything through a BlockText, which passes it on in
 * large pieces. FormatVtu is the in-memory case: it wraps a grid in callbacks that refer back to
 * it, runs the same writer and joins the blocks into one string.
 */
#include "interop/VtuFile.h"

#include "infra/CsvText.h"

#include <stdexcept>

namespace {

// A threshold rather than a maximum: Pass looks at the size only between items, so a block runs
// over by up to the last item added.
constexpr std::size_t kBlock = 1 << 20;

// Text gathered up to a block and then handed on.
class BlockText {
public:
    explicit BlockText(const std::function<void(std::string_view)>& write) : m_write(write)
    {
        // The extra 4096 leaves room for the item that crosses the threshold, so the buffer rarely
        // has to grow.
        m_text.reserve(kBlock + 4096);
    }
    BlockText& operator+=(std::string_view more)
    {
        m_text += more;
        return *this;
    }
    BlockText& operator+=(char c)
    {
        m_text += c;
        return *this;
    }
    // Between items: hands on a full block.
    void Pass()
    {
        if (m_text.size() >= kBlock)
            Finish();
    }
    // Needed once after the last append, since no destructor hands on the rest. The view given to
    // the callback refers to the buffer cleared right after, so the callback must use or copy the
    // text before it returns.
    void Finish()
    {
        m_write(m_text);
        m_text.clear();
    }

private:
    // Held by reference, so the function must outlive this object.
    const std::function<void(std::string_view)>& m_write;
    std::string m_text;
};

// Writes one DataArray element per array with one item per line; a 3-component item becomes "x y
// z". The values buffer is shared by the arrays and resized to each one's component count.
void AppendArrays(BlockText& out, const std::vector<VtuSource::Array>& arrays, std::size_t count)
{
    std::vector<double> values;
    for (const VtuSource::Array& a : arrays) {
        out += "        <DataArray type=\"" + std::string(a.Whole ? "Int32" : "Float64") + "\" Name=\"" + a.Name +
               "\" NumberOfComponents=\"" + std::to_string(a.Components) + "\" format=\"ascii\">\n";
        values.resize(std::size_t(a.Components));
        for (std::size_t i = 0; i < count; ++i) {
            a.Values(i, values.data());
            for (std::size_t c = 0; c < values.size(); ++c) {
                // Whole arrays go through an integer cast, which drops any fraction: 2.9 is
                // written as 2.
                out += a.Whole ? std::to_string(static_cast<long long>(values[c])) : ShortestNumber(values[c]);
                out += c + 1 == values.size() ? '\n' : ' ';
            }
            out.Pass();
        }
        out += "        </DataArray>\n";
    }
}

// Wraps stored arrays as callbacks without copying their values. Each callback refers to its
// element of `arrays`, so that vector must outlive the result and stay unchanged.
std::vector<VtuSource::Array> ArraysOf(const std::vector<VtuArray>& arrays, std::size_t count, const char* where)
{
    std::vector<VtuSource::Array> out;
    for (const VtuArray& a : arrays) {
        // With 4 points, a 3-component array must hold exactly 12 values; the callback below
        // relies on this, as it indexes without a check.
        if (a.Values.size() != count * std::size_t(a.Components))
            throw std::invalid_argument(std::string("VTU array ") + a.Name + " does not fit the " + where);
        out.push_back({a.Name, a.Components, a.Whole, [&a](std::size_t i, double* v) {
                           for (std::size_t c = 0; c < std::size_t(a.Components); ++c)
                               v[c] = a.Values[i * std::size_t(a.Components) + c];
                       }});
    }
    return out;
}

}  // namespace

void WriteVtu(const VtuSource& source, const std::function<void(std::string_view)>& write)
{
    BlockText out(write);
    out += "<?xml version=\"1.0\"?>\n"
           "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\">\n"
           "  <UnstructuredGrid>\n";
    out += "    <Piece NumberOfPoints=\"" + std::to_string(source.Points) + "\" NumberOfCells=\"" +
           std::to_string(source.Cells) + "\">\n";
    out += "      <PointData>\n";
    AppendArrays(out, source.PointData, source.Points);
    out += "      </PointData>\n      <CellData>\n";
    AppendArrays(out, source.CellData, source.Cells);
    out += "      </CellData>\n      <Points>\n"
           "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
    for (std::size_t i = 0; i < source.Points; ++i) {
        const std::array<double, 3> p = source.Point(i);
        out += ShortestNumber(p[0]) + " " + ShortestNumber(p[1]) + " " + ShortestNumber(p[2]) + "\n";
        out.Pass();
    }
    out += "        </DataArray>\n      </Points>\n      <Cells>\n"
           "        <DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
    // Three passes over the cells (their points, offsets, types) rather than two texts held.
    std::vector<int> ids;
    // Only this pass checks the indices; the next two call Cell again and rely on it giving the
    // same answer for the same cell.
    for (std::size_t c = 0; c < source.Cells; ++c) {
        ids.clear();
        source.Cell(c, ids);
        for (std::size_t k = 0; k < ids.size(); ++k) {
            if (ids[k] < 0 || std::size_t(ids[k]) >= source.Points)
                throw std::invalid_argument("VTU cell refers to no point");
            out += std::to_string(ids[k]) + (k + 1 < ids.size() ? " " : "\n");
        }
        out.Pass();
    }
    out += "        </DataArray>\n        <DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n";
    // Each offset is the end of its cell in the connectivity list, not its start: a triangle
    // followed by a quadrilateral gives 3, then 7.
    long long offset = 0;
    for (std::size_t c = 0; c < source.Cells; ++c) {
        ids.clear();
        source.Cell(c, ids);
        offset += static_cast<long long>(ids.size());
        out += std::to_string(offset) + "\n";
        out.Pass();
    }
    out += "        </DataArray>\n        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
    for (std::size_t c = 0; c < source.Cells; ++c) {
        // Cell fills ids here too, though only the type it returns is used.
        ids.clear();
        out += std::to_string(source.Cell(c, ids)) + "\n";
        out.Pass();
    }
    out += "        </DataArray>\n      </Cells>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
    out.Finish();
}

std::string FormatVtu(const VtuGrid& grid)
{
    // The Cell callback below reads both lists with one index, so they must be equally long.
    if (grid.Cells.size() != grid.CellTypes.size())
        throw std::invalid_argument("VTU cells and cell types differ in number");
    VtuSource source;
    source.Points = grid.Points.size();
    source.Cells = grid.Cells.size();
    source.Point = [&grid](std::size_t i) { return grid.Points[i]; };
    source.Cell = [&grid](std::size_t c, std::vector<int>& ids) {
        ids = grid.Cells[c];
        return grid.CellTypes[c];
    };
    // The arrays' lengths are checked before any text, as the cells' are while it is written.
    source.PointData = ArraysOf(grid.PointData, grid.Points.size(), "points");
    source.CellData = ArraysOf(grid.CellData, grid.Cells.size(), "cells");
    std::string text;
    // The temporary function made from this lambda lives until the call ends, which covers the
    // reference BlockText keeps.
    WriteVtu(source, [&text](std::string_view block) { text += block; });
    return text;
}
