/*
 * Opens the picture files a run was asked for and fills them once the run has succeeded. The
 * constructor does the checking and opening and Write the drawing and committing, so the object
 * has to be built before the computation and kept until after it. The plot is drawn once into a
 * display list that serves both the operations file and the image, while the page's drawing
 * arrives finished from the run. An empty name stands for a picture not asked for, and both steps
 * pass over it.
 */
#include "cli/PictureOutputs.h"

#include "cli/OffscreenQt.h"

#include "drawing/DisplayList.h"
#include "render/SaveDisplayList.h"
#include "infra/OutputFile.h"

#include <QGuiApplication>

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

// The extension is compared in lower case, so plot.PNG passes, and the name itself is left
// unchanged. The validator accepts by returning an empty string.
CLI::Validator PictureName()
{
    return CLI::Validator(
        [](std::string& name) -> std::string {
            std::string ext = std::filesystem::path(name).extension().string();
            // The cast matters: tolower is undefined for a negative char, which a non-ASCII name
            // can contain.
            for (char& c : ext)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return ext == ".png" || ext == ".svg" ? std::string() : "the name must end in .png or .svg";
        },
        "");
}

}  // namespace

void AddPictureOptions(CLI::App& cmd, PictureArgs& a)
{
    cmd.add_option("--plot-ops", a.plotOps, "Write the Plot page's picture after this run as drawing operations")
        ->type_name("FILE");
    cmd.add_option("--plot-image", a.plotImage, "Write the Plot page's picture after this run as PNG or SVG")
        ->check(PictureName())
        ->type_name("FILE.png|.svg");
    cmd.add_option("--page-image", a.pageImage, "Write the page's drawing as PNG or SVG")
        ->check(PictureName())
        ->type_name("FILE.png|.svg");
}

std::vector<NamedFile> PictureNames(const PictureArgs& a)
{
    return {{"--plot-ops", a.plotOps}, {"--plot-image", a.plotImage}, {"--page-image", a.pageImage}};
}

struct PictureOutputs::Impl {
    PictureArgs args;
    ClientSize size;
    std::unique_ptr<OffscreenQt> gui;
    OutputFile plotOps, plotImage, pageImage;
};

PictureOutputs::PictureOutputs(const PictureArgs& a, ClientSize size) : m(std::make_unique<Impl>())
{
    m->args = a;
    m->size = size;
    // Both names are checked before the first Open, so a bad page image name is refused with no
    // file opened.
    if (!a.plotImage.empty())
        CheckPicture(a.plotImage, size);
    if (!a.pageImage.empty())
        CheckPicture(a.pageImage, size);
    if (!a.plotOps.empty())
        m->plotOps.Open(a.plotOps, "plot operations file");
    if (!a.plotImage.empty())
        m->plotImage.Open(a.plotImage, "plot image");
    if (!a.pageImage.empty())
        m->pageImage.Open(a.pageImage, "page image");
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
PictureOutputs::~PictureOutputs() = default;

void PictureOutputs::Write(const DisplayList& page, const std::function<void(Surface&)>& drawPlot)
{
    const PictureArgs& a = m->args;
    // Held in Impl rather than in a local of this block, so that the application is still alive
    // for both PictureBytes calls below.
    if (!a.plotImage.empty() || !a.pageImage.empty())
        m->gui = std::make_unique<OffscreenQt>(
            [](int& argc, char** argv) { return std::make_unique<QGuiApplication>(argc, argv); });
    if (!a.plotOps.empty() || !a.plotImage.empty()) {
        DisplayList plot(m->size);
        drawPlot(plot);
        if (!a.plotOps.empty()) {
            m->plotOps.Write(plot.ToText());
            m->plotOps.Commit();
        }
        if (!a.plotImage.empty()) {
            m->plotImage.Write(PictureBytes(plot, a.plotImage));
            m->plotImage.Commit();
        }
    }
    if (!a.pageImage.empty()) {
        m->pageImage.Write(PictureBytes(page, a.pageImage));
        m->pageImage.Commit();
    }
}

std::string PictureOutputs::Names() const
{
    std::string names;
    for (const std::string* name : {&m->args.plotOps, &m->args.plotImage, &m->args.pageImage})
        if (!name->empty())
            names += ", " + *name;
    return names;
}
