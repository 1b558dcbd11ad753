// morvantm-cli mesh: the iron's finite-element mesh drawn over the parts, as PNG or SVG.

#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "model/parts/Parts.h"
#include "cli/PictureOutputs.h"
#include "cli/RunFeedback.h"
#include "cli/VtkOutputs.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "model/data/SolverKind.h"
#include "model/data/Units.h"

#include "drawing/DisplayList.h"
#include "model/data/InputError.h"
#include "model/data/DesignFile.h"
#include "model/field/IronReactionSource.h"
#include "model/field/RecoilMagnets.h"
#include "model/iron/IronMesh.h"
#include "model/data/Cancelled.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

struct MeshArgs {
    std::string mag;
    std::string image;
    std::string vtk;
    FieldUnit unit = FieldUnit::Gauss;
};

// Draws r to the right and z upwards with one scale for both, in layers: filled magnets, air
// triangles, iron triangles, then outlines. Later layers cover earlier ones, so the order of the
// loops decides what stays visible.
void DrawMesh(const IronMesh& mesh, const Design& design, DisplayList& page, ClientSize size)
{
    // The window: the parts and a margin of half their extent.
    double r1 = 0, z0 = 1e300, z1 = -1e300;
    // Polygons count by their corners, other parts by their box and only if magnetised. z0 and z1
    // start at opposite extremes so that the first part counted sets both.
    for (const Part& p : design.Parts) {
        const PartOutline o = OutlineOf(p);
        if (o.Kind == PartOutline::Polygon)
            for (const auto& q : o.Corners)
                r1 = std::max(r1, q[0]), z0 = std::min(z0, q[1]), z1 = std::max(z1, q[1]);
        else if (KindInfo(p).Magnetised)
            r1 = std::max(r1, o.Box.ROuter), z0 = std::min(z0, o.Box.ZBottom), z1 = std::max(z1, o.Box.ZTop);
    }
    // For example, parts out to r = 4 with z from -3 to 3 give pad = 3, rw = 7, zlo = -6 and zhi =
    // 6. On a 900 by 900 page the scale is the smaller of 880/7 and 880/12, about 73.3 pixels per
    // unit, so the height decides.
    const double pad = 0.5 * std::max(r1, z1 - z0);
    const double rw = r1 + pad, zlo = z0 - pad, zhi = z1 + pad;
    const double scale = std::min((size.width - 20) / rw, (size.height - 20) / (zhi - zlo));
    auto x = [&](double r) { return int(std::lround(10 + r * scale)); };
    // Pixel rows grow downwards, so z is taken from the bottom edge: in the example above z = -6
    // lands on row 890 and z = 6 on row 10, which leaves the 10 pixel border.
    auto y = [&](double z) { return int(std::lround(size.height - 10 - (z - zlo) * scale)); };
    page.Clear(size);
    page.FillRect(0, 0, size.width, size.height, Rgb{255, 255, 255});
    // Magnets and coils as filled boxes under the mesh.
    for (const Part& p : design.Parts)
        if (KindInfo(p).Magnetised) {
            const PartBox m = BoxOf(p);
            page.FillRect(x(m.RInner), y(m.ZTop), x(m.ROuter), y(m.ZBottom), Rgb{255, 200, 200});
        }
    const Rgb air{150, 170, 210}, iron{70, 70, 70};
    // Triangles with a negative region are drawn first and the others second, so an edge shared by
    // both ends up in the darker pen.
    for (int pass = 0; pass < 2; ++pass) {
        page.SelectPen(pass == 0 ? air : iron);
        for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
            const int region = mesh.Region[t];
            // Region -2 is skipped in both passes. Region -1 passes the test only when pass is 0,
            // and region 3 only when pass is 1.
            if (region == -2 || (pass == 0) != (region < 0))
                continue;
            const auto& tri = mesh.Triangles[t];
            bool seen = false;
            for (int v : tri) {
                const auto& n = mesh.Nodes[v];
                // One corner inside the window is enough, so a triangle crossing the border is
                // still drawn whole.
                seen = seen || (n[0] <= rw && n[1] >= zlo && n[1] <= zhi);
            }
            if (!seen)
                continue;
            // Starting at the last corner lets the three LineTo calls close the triangle.
            page.MoveTo(x(mesh.Nodes[tri[2]][0]), y(mesh.Nodes[tri[2]][1]));
            for (int v : tri)
                page.LineTo(x(mesh.Nodes[v][0]), y(mesh.Nodes[v][1]));
        }
        page.RestorePen();
    }
    // The parts' outlines on top.
    page.SelectPen(Rgb{200, 0, 0});
    for (const Part& p : design.Parts)
        if (KindInfo(p).Magnetised) {
            const PartBox m = BoxOf(p);
            page.MoveTo(x(m.RInner), y(m.ZBottom));
            page.LineTo(x(m.ROuter), y(m.ZBottom));
            page.LineTo(x(m.ROuter), y(m.ZTop));
            page.LineTo(x(m.RInner), y(m.ZTop));
            page.LineTo(x(m.RInner), y(m.ZBottom));
        }
    page.RestorePen();
    page.SelectPen(Rgb{0, 0, 0});
    for (const Part& p : design.Parts) {
        const PartOutline o = OutlineOf(p);
        // The emptiness test must come before back(), which is undefined on an empty list. As with
        // the triangles, starting at the last corner closes the outline.
        if (o.Kind == PartOutline::Polygon && !o.Corners.empty()) {
            page.MoveTo(x(o.Corners.back()[0]), y(o.Corners.back()[1]));
            for (const auto& q : o.Corners)
                page.LineTo(x(q[0]), y(q[1]));
        }
    }
    page.RestorePen();
}

}  // namespace

void AddMeshCommand(CLI::App& app, CommandWork& work)
{
    // The arguments are shared by the callback and the work, so they outlive this function. The
    // options hold references into them, and the address of a->mag is the key under which
    // LoadMagnetOption finds --set, --refine and --iron-tol.
    auto a = std::make_shared<MeshArgs>();
    auto* cmd = app.add_subcommand("mesh", "Draw the iron's finite-element mesh over the parts of a design file");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    cmd->add_option("--image", a->image, "Picture to write: .png or .svg");
    cmd->add_option("--vtk", a->vtk,
                    "The solved mesh as a VTK file for ParaView: B, H, |B|, mu_r and the iron part of each triangle")
        ->type_name("FILE.vtu");
    AddFieldUnitOption(*cmd, a->unit);
    cmd->callback([a, &work] {
        // The callback only stores the work; nothing is read or written until the caller runs it.
        work = [a] {
            if (a->image.empty() && a->vtk.empty())
                throw InputError("mesh: nothing to write: give --image, --vtk or both");
            // Comes before any output is opened, so that a clash with the design file is refused
            // while that file is still untouched.
            RefuseFileClashes({{"--mag", a->mag}}, {{"--image", a->image}, {"--vtk", a->vtk}});
            if (!a->vtk.empty()) {
                const Design solved = LoadMagnetOption(a->mag, std::nullopt);
                // The design is loaded before the file is opened, so an unreadable design stops
                // the command first. Commit comes last: an interrupted or failed solve leaves by
                // exception and skips it.
                OutputFile vtk;
                vtk.Open(a->vtk, "VTK file");
                const InterruptCancels interrupt;
                const FieldEvaluator field = PreparedField(solved, SolverKind::Exact, EvalPath::Fast, "mesh");
                vtk.Write(IronMeshVtu(field, solved, a->unit));
                vtk.Commit();
                std::fprintf(stderr, "mesh: %s\n", a->vtk.c_str());
                // With --image as well, control goes on below, where the design is loaded again
                // and meshed for the picture.
                if (a->image.empty())
                    return;
            }
            const ClientSize size{900, 900};
            PictureArgs pictureArgs;
            pictureArgs.pageImage = a->image;
            PictureOutputs pictures(pictureArgs, size);
            const Design design = LoadMagnetOption(a->mag, std::nullopt);
            // The magnets whose recoil permeability is solved are regions of the same mesh.
            const IronMeshInput input = MeshInputOf(design);
            if (input.Iron.empty() && input.Magnets.empty())
                throw InputError(a->mag + ": no [[iron]] part to mesh (iron of mu_r 1 is not meshed)");
            // A fine mesh of a large part takes seconds: Ctrl-C stops the mesher, and the picture
            // named is not written.
            IronMesh mesh;
            {
                // The block ends with the mesher, so this object is gone before the drawing and
                // writing start.
                const InterruptCancels interrupt;
                try {
                    // The mesher watches the interrupt flag and leaves by Cancelled, which is
                    // turned here into the command's own cancellation.
                    mesh = MeshIron(input, &InterruptFlag());
                } catch (const Cancelled&) {
                    ThrowCancelled();
                }
            }
            DisplayList page;
            DrawMesh(mesh, design, page, size);
            pictures.Write(page, [](Surface&) {});
            std::printf("mesh: %zu triangles, %zu nodes%s\n", mesh.Triangles.size(), mesh.Nodes.size(),
                        pictures.Names().c_str());
        };
    });
}
