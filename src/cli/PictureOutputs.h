#pragma once
// The pictures a run command writes besides its data files: the "Plot" page's picture as it
// would be drawn right after the run (--plot-ops as drawing operations, --plot-image as PNG or
// SVG) and the run page's own drawing as an image (--page-image).

#include "drawing/Surface.h"
#include "infra/FileClash.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}
class DisplayList;

struct PictureArgs {
    std::string plotOps;
    std::string plotImage;
    std::string pageImage;
};

void AddPictureOptions(CLI::App& cmd, PictureArgs& a);
// The pictures asked for, as outputs of the run (for RefuseFileClashes).
std::vector<NamedFile> PictureNames(const PictureArgs& a);

class PictureOutputs {
public:
    // Checks the picture names against `size` and opens every file asked for, before the run, so
    // that a refusal comes before anything is computed or written.
    PictureOutputs(const PictureArgs& a, ClientSize size);
    ~PictureOutputs();
    PictureOutputs(const PictureOutputs&) = delete;
    PictureOutputs& operator=(const PictureOutputs&) = delete;

    // After a successful run: draws the plot with `drawPlot` when it is wanted, writes the
    // files and puts each in place. A file not put in place leaves the earlier one as it was.
    // Images need fonts: only for them is Qt started, on its offscreen platform (no display is
    // ever used).
    void Write(const DisplayList& page, const std::function<void(Surface&)>& drawPlot);

    // ", NAME" for each file asked for, for the command's summary.
    std::string Names() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
