#include "model/data/DesignComments.h"
#include "model/data/DesignFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A designer's file: an opening comment, comments above tables and keys, at the ends of lines
// and at the end, a '#' inside a name, and a B-H table over several lines with a comment in it.
constexpr const char* kCommented = R"(# Pot magnet, bench build
# lengths as on the drawing

format = 1
unit = "mm"  # as drawn
temperature = 20

# The magnet
[[magnet]]
name = "disc #1"
r = [0, 10]   # outer radius from the drawing
z = [0, 5]
material = "N42"
magnetisation = "+z"
slices = 40

[[coil]]  # the drive coil
name = "drive"
r = [12, 15]
z = [0, 5]
turns = 100
# peak current
current = 1.5   # amperes

[[iron]]
name = "cup"
r = [0, 20]  # the cup's outer radius
z = [-3, -1]
bh = [[0, 0], # origin
      [100, 1], [1000, 1.5]]

# checked on the bench
)";

std::string Rewrite(const std::string& original, const Design& design)
{
    return KeepComments(original, FormatDesign(design));
}

TEST(DesignComments, EveryCommentReturnsToItsPlace)
{
    Design d = ParseDesign(kCommented, "pot.toml");
    std::get<CoilPart>(d.Parts[1]).Current = 2;
    const std::string text = Rewrite(kCommented, d);
    EXPECT_EQ(text, R"(# Pot magnet, bench build
# lengths as on the drawing

format = 1
unit = "mm"  # as drawn
temperature = 20

# The magnet
[[magnet]]
name = "disc #1"
r = [0, 10]   # outer radius from the drawing
z = [0, 5]
material = "N42"
magnetisation = "+z"
slices = 40

[[coil]]  # the drive coil
name = "drive"
r = [12, 15]
z = [0, 5]
turns = 100
# peak current
current = 2   # amperes

[[iron]]
name = "cup"
r = [0, 20]  # the cup's outer radius
z = [-3, -1]
bh = [[0, 0], [100, 1], [1000, 1.5]] # origin

# checked on the bench
)");
    // The comments change nothing the file says, and a second save changes nothing at all.
    EXPECT_EQ(ParseDesign(text, "pot.toml"), d);
    EXPECT_EQ(Rewrite(text, ParseDesign(text, "pot.toml")), text);
}

TEST(DesignComments, PartsAreFoundByNameThenByPlace)
{
    Design d = ParseDesign(kCommented, "pot.toml");
    // The coil moves before the magnet, and a second unnamed magnet is added at the end.
    std::swap(d.Parts[0], d.Parts[1]);
    MagnetPart extra = std::get<MagnetPart>(d.Parts[1]);
    extra.Name.clear();
    extra.ZBottom = 30;
    extra.ZTop = 35;
    d.Parts.push_back(extra);
    const std::string text = Rewrite(kCommented, d);
    EXPECT_NE(text.find("[[coil]]  # the drive coil\nname = \"drive\""), std::string::npos) << text;
    EXPECT_NE(text.find("# The magnet\n[[magnet]]\nname = \"disc #1\"\nr = [0, 10]   # outer radius"), std::string::npos)
        << text;
    // The new magnet is second among the magnets, where no part was: no comment is copied onto it
    // (the file's closing comment follows it).
    const std::size_t second = text.find("[[magnet]]", text.find("name = \"disc #1\""));
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(second).find('#'), text.substr(second).find("# checked")) << text;
    EXPECT_EQ(ParseDesign(text, "pot.toml"), d);

    // A removed part takes its comments with it.
    Design without = ParseDesign(kCommented, "pot.toml");
    without.Parts.erase(without.Parts.begin() + 1);
    EXPECT_EQ(Rewrite(kCommented, without).find("amperes"), std::string::npos);
}

TEST(DesignComments, TextWithoutCommentsIsTheWritersOwn)
{
    const Design d = ParseDesign(kCommented, "pot.toml");
    const std::string plain = FormatDesign(d);
    EXPECT_EQ(KeepComments(plain, plain), plain);
    EXPECT_EQ(KeepComments("", plain), plain);
}

}  // namespace
