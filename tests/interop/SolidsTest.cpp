// The parts revolved into solids: Gmsh reads the STEP back with one named volume per part, each of
// the section's revolved volume; the STL's solid of each part is closed.
#include "interop/SolidExport.h"
#include "model/data/DesignFile.h"

#include <gmsh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// One part of each kind, in an order the tests rely on: Parts[3] is the ball. The ring stands on
// the cup's floor at z = 0, so two solids touch and must still come out separate; the cup and the
// ball reach the axis.
const char* kDesign = R"(format = 1
unit = "mm"
[[magnet]]
name = "ring"
r = [4, 10]
z = [0, 6]
material = "N42"
magnetisation = "+z"
[[coil]]
name = "drive"
r = [20, 23]
z = [-4, 9.5]
turns = 100
current = 2
[[iron]]
name = "cup"
outline = [[0, -3], [15, -3], [15, 8], [12, 8], [12, 0], [0, 0]]
mu_r = 1000
[[sphere]]
name = "ball"
z = 20
radius = 3
br = 1.2
magnetisation = "+z"
)";

// The process id keeps test processes running at once from overwriting each other's file; the
// caller removes it.
fs::path Written(const std::string& name, const std::string& bytes)
{
    const fs::path path = fs::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(Solids, StepReadsBackAsOneNamedVolumePerPartOfTheRevolvedSection)
{
    const Design design = ParseDesign(kDesign, "solids.toml");
    // The part turns add flat end faces, which a full turn lacks.
    for (const double angle : {360.0, 270.0, 45.0}) {
        const fs::path path = Written("solids.step", SolidsOf(design, angle, SolidFormat::Step));
        gmsh::initialize(0, nullptr, false);
        gmsh::option::setNumber("General.Terminal", 0);
        gmsh::open(path.string());
        std::vector<std::pair<int, int>> volumes;
        gmsh::model::getEntities(volumes, 3);
        // Stops the test before the loop, which indexes volumes and parts together.
        ASSERT_EQ(volumes.size(), design.Parts.size()) << angle;
        for (std::size_t k = 0; k < volumes.size(); ++k) {
            double mass = 0;
            gmsh::model::occ::getMass(3, volumes[k].second, mass);
            // For the ring, 36 mm^2 at mean radius 7 mm gives 2 pi * 7 * 36 = 1583.4 mm^3 over a
            // full turn and an eighth of that at 45 degrees.
            const double want = RevolvedVolume(SolidSectionOf(design.Parts[k]), angle * M_PI / 180);
            EXPECT_NEAR(mass, want, 1e-9 * want) << "part " << k + 1 << " at " << angle << " degrees";
            std::string name;
            gmsh::model::getEntityName(3, volumes[k].second, name);
            const std::string& part = std::visit([](const auto& p) { return p.Name; }, design.Parts[k]);
            EXPECT_NE(name.find("/" + part + "/"), std::string::npos) << name;
        }
        gmsh::finalize();
        fs::remove(path);
    }
    // The sphere's section is its half-disc: the volume is the ball's to the chords' 1e-4 sagitta.
    const double ball = RevolvedVolume(SolidSectionOf(design.Parts[3]), 2 * M_PI);
    // The loop takes its expected volumes from the section itself, so only this closed form would
    // show a wrong section.
    EXPECT_NEAR(ball, 4.0 / 3 * M_PI * 27, 2e-4 * ball);
}

TEST(Solids, EveryEdgeOfEachStlSolidIsSharedByTwoTriangles)
{
    const Design design = ParseDesign(kDesign, "solids.toml");
    for (const double angle : {360.0, 90.0}) {
        std::istringstream stl(SolidsOf(design, angle, SolidFormat::Stl));
        std::vector<std::string> names;
        // Counted per solid, so that faces where ring and cup touch cannot make up for each
        // other's gaps.
        std::map<std::string, std::map<std::pair<std::string, std::string>, int>> edges;
        std::string line, solid;
        std::vector<std::string> corners;
        while (std::getline(stl, line)) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            if (word == "solid") {
                // The rest of the line, so a name with spaces stays whole.
                std::getline(words >> std::ws, solid);
                names.push_back(solid);
            } else if (word == "vertex") {
                // Vertices are shared by their text: Gmsh writes a node the same way each time.
                std::string rest;
                std::getline(words >> std::ws, rest);
                corners.push_back(rest);
            } else if (word == "endloop") {
                ASSERT_EQ(corners.size(), 3u);
                // Corners pair as 0-1, 1-2 and 2-0; minmax orders each pair, so neighbours running
                // along an edge in opposite directions count under one key.
                for (int i = 0; i < 3; ++i)
                    ++edges[solid][std::minmax(corners[i], corners[(i + 1) % 3])];
                corners.clear();
            }
        }
        ASSERT_EQ(names, (std::vector<std::string>{"ring", "drive", "cup", "ball"})) << angle;
        for (const auto& [name, count] : edges) {
            std::size_t open = 0;
            // A count of 1 is a hole's rim; above 2, surfaces meet along the edge.
            for (const auto& [edge, n] : count)
                open += n != 2;
            EXPECT_EQ(open, 0u) << name << " at " << angle << " degrees: of " << count.size() << " edges";
            // A closed mesh has three edges per two triangles, so this asks for more than 20
            // triangles.
            EXPECT_GT(count.size(), 30u) << name;
        }
    }
}

}  // namespace
