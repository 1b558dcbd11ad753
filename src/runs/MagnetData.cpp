/*
 * Fills the magnet part of the run state from either kind of file. A design goes through
 * UseDesign, which derives the coil table, the report and the line-data text from it; a magnet
 * data file brings its own report and trailing text and is turned into a design at the end.
 * ReadLineData later parses the stored text.
 */
#include "runs/MagnetData.h"

#include "model/data/DesignFile.h"
#include "model/data/MagnetDocument.h"
#include "model/data/MagnetReader.h"

namespace {

// The start points of a design as the line-data section the tracer reads.
MagnetTail LineSection(const Design& design, const std::string& name)
{
    MagnetTail tail;
    tail.Name = name;
    if (!design.Lines)
        return tail;
    std::string r, z;
    for (const auto& p : *design.Lines) {
        r += (r.empty() ? "" : " ") + RoundTripNumber(p[0]);
        z += (z.empty() ? "" : " ") + RoundTripNumber(p[1]);
    }
    // Points (1, 2) and (3, 4) give three lines: the count 2, the r values 1 3, then the z values
    // 2 4.
    tail.Text = std::to_string(design.Lines->size()) + "\n" + r + "\n" + z + "\n";
    return tail;
}

}  // namespace

void UseDesign(RunState& state, const Design& design)
{
    const Magnet coils = AxialCoils(design);
    state.Coils = ToCoilTable(coils);
    state.CoilReport = FormatCoilReport(coils);
    state.MagTail = LineSection(design, state.MagFileName);
    state.DesignRead = std::make_shared<const Design>(design);
}

void ReadMagnetData(RunState& state)
{
    if (IsDesignFile(state.MagFileName)) {
        UseDesign(state, ReadDesignFile(state.MagFileName));
        return;
    }
    MagnetFile file = ReadMagnetFile(state.MagFileName);
    state.Coils = ToCoilTable(file.magnet);
    // The report and the tail are moved out, but file.magnet must stay intact for the design made
    // below.
    state.CoilReport = std::move(file.Report);
    state.MagTail = std::move(file.Tail);
    state.DesignRead = std::make_shared<const Design>(DesignOfMagnet(file.magnet, LengthUnit::Centimetre));
}

void ReadLineData(const RunState& state, std::vector<double>& startR, std::vector<double>& startZ)
{
    LineStarts starts = ReadLineStarts(state.MagTail);
    startR = std::move(starts.R);
    startZ = std::move(starts.Z);
}

std::string FormatCoilReport(const CoilTable& coils) { return FormatCoilReport(ToMagnet(coils)); }
