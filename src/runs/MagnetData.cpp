#include "runs/MagnetData.h"

#include "model/data/MagnetReader.h"

void ReadMagnetData(RunState& state)
{
    MagnetFile file = ReadMagnetFile(state.MagFileName);
    state.Coils = ToCoilTable(file.magnet);
    state.CoilReport = std::move(file.Report);
    state.MagTail = std::move(file.Tail);
}

void ReadLineData(const RunState& state, std::vector<double>& startR, std::vector<double>& startZ)
{
    LineStarts starts = ReadLineStarts(state.MagTail);
    startR = std::move(starts.R);
    startZ = std::move(starts.Z);
}

std::string FormatCoilReport(const CoilTable& coils) { return FormatCoilReport(ToMagnet(coils)); }
