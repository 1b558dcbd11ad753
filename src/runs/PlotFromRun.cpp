/*
 * Draws the plot page's pictures from the files and ranges the runs left in the run state.
 * PlotInputsFrom gathers the range and the outlines, the drawing functions read the file while
 * they draw, and what the reading reports is turned into an InputError here, after the drawing
 * call has returned.
 */
#include "runs/PlotFromRun.h"

#include "runs/RunField.h"

#include "model/data/InputError.h"
#include "model/data/TokenReader.h"
#include "infra/OutputFormat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// "file: what cannot be read: the system's reason" for a read error.
[[noreturn]] void ThrowReadError(const std::string& file, const char* what, int err)
{
    std::string message = file + ": " + what + " cannot be read to the end";
    if (err != 0)
        message += std::string(": ") + std::strerror(err);
    throw InputError(message);
}

}  // namespace

PlotInputs PlotInputsFrom(const RunState& state)
{
    PlotInputs in;
    in.Rr1 = state.Rr1;
    in.Rr2 = state.Rr2;
    in.Zr1 = state.Zr1;
    in.Zr2 = state.Zr2;
    // The coil table of such a design comes from AxialCoils, so the outlines are taken from the
    // parts themselves.
    if (state.DesignRead && HoldsOtherKinds(*state.DesignRead)) {
        in.Coils = SourceOutlines(*state.DesignRead).Coils;
        return in;
    }
    const CoilTable& t = state.Coils;
    // The shortest column bounds the loop, so short columns give fewer coils instead of an index
    // past the end. With NCoil 3 and a shortest column of 3 entries, coils 1 and 2 are taken.
    const std::size_t columns =
        std::min({t.Zmin.size(), t.Zmax.size(), t.Rmin.size(), t.Rmax.size(), t.Nz.size(), t.Nr.size(), t.NI.size()});
    for (int i = 1; i <= t.NCoil && static_cast<std::size_t>(i) < columns; ++i)
        in.Coils.push_back({t.Zmin[i], t.Zmax[i], t.Rmin[i], t.Rmax[i], t.Nz[i], t.Nr[i], t.NI[i]});
    return in;
}

PlotFrame DrawFieldLinePlot(Surface& surface, const RunState& state)
{
    FileReading reading;
    // Cleared first, so that an error number left by an earlier call is not given as the reason
    // for this one.
    errno = 0;
    const PlotFrame frame = DrawFieldLinePlot(surface, PlotInputsFrom(state), state.BLinesFileName, &reading);
    if (reading.ReadError)
        ThrowReadError(state.BLinesFileName, "the field-line file", errno);
    return frame;
}

PlotFrame DrawVectorPlot(Surface& surface, const RunState& state)
{
    // Arrows are scaled by FieldStepZ / FieldMaxB; a field too large for a double leaves no scale.
    if (!std::isfinite(state.FieldMaxB) || !std::isfinite(state.FieldStepZ))
        throw InputError("the arrows cannot be scaled: the field map's largest |B| is " +
                         FormatGeneral(state.FieldMaxB, 6) + " and its z step " + FormatGeneral(state.FieldStepZ, 6));
    FileReading reading;
    errno = 0;
    const PlotFrame frame = DrawVectorPlot(surface, PlotInputsFrom(state), state.BvectFileName, state.FieldStepZ,
                                           state.FieldMaxB, &reading);
    if (reading.ReadError)
        ThrowReadError(state.BvectFileName, "the vector file", errno);
    // Checked after ReadError, so a failed read is reported as such. With Records at 4 the message
    // names record 5.
    if (reading.Unusable)
        throw InputError(state.BvectFileName + ": record " + std::to_string(reading.Records + 1) +
                         ": an arrow needs four finite numbers, found " + QuoteToken(reading.Token));
    return frame;
}
