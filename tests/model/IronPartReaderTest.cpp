/*
 * Feeds short TOML texts to ReadIronPart and checks the part it returns or the InputError it
 * throws. The first test covers outlines, r/z rectangles and the three ways to give a material;
 * the second goes through a table of faulty inputs and looks for the expected message.
 */
#include "model/data/InputError.h"
#include "model/data/IronPartReader.h"

#include <gtest/gtest.h>

namespace {

// The text must hold an [[iron]] entry, since the lookups are dereferenced unchecked; only the
// first one is read. The file name serves for messages alone, as the text is parsed from memory.
IronPart Read(const std::string& text)
{
    const toml::table doc = toml::parse(text);
    return ReadIronPart(*doc["iron"].as_array()->get(0)->as_table(), "pot.toml");
}

TEST(IronPartReader, OutlinesRectanglesAndMaterials)
{
    const IronPart cup = Read("[[iron]]\nname = \"cup\"\noutline = [[0, -1], [2, -1], [2, 1.5], [1.5, 1.5], [1.5, 0], [0, 0]]\n"
                              "material = \"steel-1010\"\n");
    EXPECT_EQ(cup.Name, "cup");
    ASSERT_EQ(cup.Outline.size(), 6u);
    EXPECT_EQ(cup.Outline[2], (std::array<double, 2>{2, 1.5}));
    EXPECT_EQ(cup.Material, "steel-1010");
    EXPECT_FALSE(cup.MuR);

    const IronPart plate = Read("[[iron]]\nr = [0, 4]\nz = [-2, -1]\nmu_r = 1000\n");
    // The r and z ranges become four corners, from inner bottom through outer bottom and outer top
    // to inner top.
    EXPECT_EQ(plate.Outline, (std::vector<std::array<double, 2>>{{0, -2}, {4, -2}, {4, -1}, {0, -1}}));
    EXPECT_EQ(plate.MuR, 1000);

    const IronPart table = Read("[[iron]]\nr = [0, 1]\nz = [0, 1]\nbh = [[0, 0], [100, 1.0], [1000, 1.5]]\n");
    EXPECT_EQ(table.BH.size(), 3u);
}

TEST(IronPartReader, RefusalsGiveFileLineAndKey)
{
    struct Bad {
        const char* Text;
        const char* Message;
    };
    const Bad bad[] = {
        {"[[iron]]\nname = \"y\"\noutline = [[0, 0], [1, 0]]\nmu_r = 10\n",
         "pot.toml:3: outline: iron \"y\": the outline has 2 points; it needs at least three"},
        {"[[iron]]\nname = \"y\"\noutline = [[0, 0], [1, 0], [-1, 1]]\nmu_r = 10\n",
         "pot.toml:3: outline: iron \"y\": point 3 (-1, 1) lies at r < 0"},
        {"[[iron]]\noutline = [[0, 0], [1, 0], [1]]\nmu_r = 10\n", "pot.toml:2: outline: point 3: expected a pair"},
        {"[[iron]]\nr = [0, 1]\nmu_r = 10\n", "pot.toml:1: z: missing in [[iron]]"},
        {"[[iron]]\nr = [1, 0]\nz = [0, 1]\nmu_r = 10\n", "pot.toml:2: r: expected [inner, outer] with the second larger"},
        {"[[iron]]\nr = [0, 1]\nz = [0, 1]\n", "mu_r: missing in [[iron]] (give mu_r, material or bh)"},
        {"[[iron]]\nr = [0, 1]\nz = [0, 1]\nmu_r = 5\nmaterial = \"pure-iron\"\n", "give only one of mu_r, material and bh"},
        {"[[iron]]\nr = [0, 1]\nz = [0, 1]\nmu_r = 0.5\n", "pot.toml:4: mu_r: expected a relative permeability >= 1"},
        {"[[iron]]\nr = [0, 1]\nz = [0, 1]\nmu = 5\n", "pot.toml:4: mu: unknown key in [[iron]]"},
        {"[[iron]]\nr = [0, 1]\nz = [0, 1]\nbh = [[0, 0]]\n", "pot.toml:4: bh: expected at least two [H, B] points"},
    };
    for (const Bad& b : bad) {
        try {
            Read(b.Text);
            // Reached only if nothing was thrown; ADD_FAILURE does not stop the loop, so the
            // remaining cases still run.
            ADD_FAILURE() << b.Message;
        } catch (const InputError& e) {
            // A substring is enough, which lets some entries leave out the file and line.
            EXPECT_NE(std::string(e.what()).find(b.Message), std::string::npos) << e.what() << " | " << b.Message;
        }
    }
}

}  // namespace
