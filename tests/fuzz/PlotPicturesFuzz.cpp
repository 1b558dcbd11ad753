// The Plot page's pictures from any field-line or vector file and any range, size and scale:
// the first line holds W H Rr1 Rr2 Zr1 Zr2 FieldStepZ FieldMaxB, the second up to two coils'
// Zmin Zmax Rmin Rmax, the rest is the file. Every number may be anything a double holds. The
// pictures must end, stay within the sanitizers' rules, and either draw or say what is wrong.

#include "FuzzCheck.h"

#include "drawing/DisplayList.h"
#include "drawing/PlotPictures.h"
#include "model/data/InputError.h"
#include "runs/PlotFromRun.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Side(double v)
{
    // The command line and the pages keep a client area between 1 and 100000 pixels a side.
    if (!(v >= 1))
        return 1;
    return v > 100000 ? 100000 : static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<double> head = Numbers(TakeLine(text), 8, 1);
    const std::vector<double> coils = Numbers(TakeLine(text), 8, 0);

    PlotInputs in;
    in.Rr1 = head[2], in.Rr2 = head[3], in.Zr1 = head[4], in.Zr2 = head[5];
    for (std::size_t i = 0; i < 2; ++i)
        in.Coils.push_back({coils[4 * i], coils[4 * i + 1], coils[4 * i + 2], coils[4 * i + 3], 1, 1, 0});
    const ClientSize client{Side(head[0]), Side(head[1])};

    // The passes and records over the text itself.
    DisplayList lines(client);
    const PlotFrame centred = StartCentredPlot(lines, in);
    for (double rSign : {1.0, -1.0}) {
        std::istringstream file(text);
        Require(DrawFieldLinePass(lines, centred, file, rSign, -rSign), "a text stream has no read error");
        Require(file.eof(), "a pass reads to the end");
    }
    DisplayList arrows(client);
    const PlotFrame corner = StartCornerPlot(arrows, in);
    std::istringstream records(text);
    const FileReading reading = DrawVectorRecords(arrows, corner, records, head[6], head[7]);
    Require(!reading.ReadError, "a text stream has no read error");
    Require(reading.Unusable || records.eof(), "the records end at the end or at a text they cannot use");
    (void)lines.ToText();
    (void)arrows.ToText();

    // The same text as the files of the run state, through the pictures the page shows.
    const std::string path = (ScratchFolder() / "file.txt").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    RunState state;
    state.Rr1 = in.Rr1, state.Rr2 = in.Rr2, state.Zr1 = in.Zr1, state.Zr2 = in.Zr2;
    state.BLinesFileName = state.BvectFileName = path;
    state.FieldStepZ = head[6];
    state.FieldMaxB = head[7];
    using Draw = PlotFrame (*)(Surface&, const RunState&);
    for (Draw draw : {static_cast<Draw>(&DrawFieldLinePlot), static_cast<Draw>(&DrawVectorPlot)}) {
        DisplayList page(client);
        try {
            draw(page, state);
        } catch (const InputError& e) {
            Require(std::string(e.what()).size() > 10, "a refusal says what is wrong");
        }
    }
    return 0;
}
