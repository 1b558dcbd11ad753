#include "runs/PlotFromRun.h"

#include <algorithm>
#include <cstddef>

PlotInputs PlotInputsFrom(const RunState& state)
{
    PlotInputs in;
    in.Rr1 = state.Rr1;
    in.Rr2 = state.Rr2;
    in.Zr1 = state.Zr1;
    in.Zr2 = state.Zr2;
    const CoilTable& t = state.Coils;
    const std::size_t columns = std::min({t.Zmin.size(), t.Zmax.size(), t.Rmin.size(), t.Rmax.size(), t.Nz.size(), t.Nr.size(), t.NI.size()});
    for (int i = 1; i <= t.NCoil && static_cast<std::size_t>(i) < columns; ++i)
        in.Coils.push_back({t.Zmin[i], t.Zmax[i], t.Rmin[i], t.Rmax[i], t.Nz[i], t.Nr[i], t.NI[i]});
    return in;
}

PlotFrame DrawFieldLinePlot(Surface& surface, const RunState& state)
{
    return DrawFieldLinePlot(surface, PlotInputsFrom(state), state.BLinesFileName);
}

PlotFrame DrawVectorPlot(Surface& surface, const RunState& state)
{
    return DrawVectorPlot(surface, PlotInputsFrom(state), state.BvectFileName, state.FieldStepZ, state.FieldMaxB);
}
