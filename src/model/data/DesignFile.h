#pragma once
// The design file: a TOML text that carries its length unit, its temperature and its parts.
//
//   format = 1            # optional; a later program reads older formats by it
//   unit = "mm"           # mm, cm, m or in: the unit of every length below (required)
//   temperature = 20      # degrees C (default 20)
//   [[magnet]]            # one table per part, in the order they are listed
//   name = "outer ring"   # optional
//   r = [5, 10]           # inner and outer radius
//   z = [-5, 5]           # bottom and top
//   material = "N42"      # a grade of the library, or br = 1.3 (T); not both
//   magnetisation = "+z"  # "+z" or "-z" (axial), "+r" or "-r" (radial)
//   slices = 40           # the sliced model's Nz (default 40)
//   temperature = 80      # optional, overriding the file's
//   [[coil]]              # r, z, turns, current (A)
//   [lines]               # optional start points of the traced field lines
//   r = [1, 2]
//   z = [0, 0]
//
// Each kind of part is read by its own table reader; a kind added later is one more reader in
// the table of DesignFile.cpp and one more writer.

#include "model/data/Design.h"
#include "model/data/DesignProblem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The format this program writes and the newest it reads.
inline constexpr int kDesignFormat = 1;

// Reads a design from `text`, its expressions evaluated over its [parameters] with the values of
// `set` in place of the file's. Throws InputError "fileName:line: key: message" for anything that
// is not a valid design (a bad expression or an unknown name among them; nothing is computed from
// a file with an error), and "fileName: ..." for a name in `set` that is not a parameter.
Design ParseDesign(std::string_view text, const std::string& fileName, const ParameterValues& set = {});
// The text of a design file, unparsed (its comments are kept across a save); InputError naming
// the file when it cannot be read.
std::string ReadDesignText(const std::string& path);
// Opens and reads the design file at `path`; a file that cannot be opened throws InputError.
Design ReadDesignFile(const std::string& path);

// The design as a design file: the top-level keys, then the parts in their order, then the
// lines. Every number in the shortest form that reads back to the same double, so that
// ParseDesign(FormatDesign(d)) == d. Throws InputError for a part the file cannot hold.
std::string FormatDesign(const Design& design);

// Whether `text` is a magnet data file rather than a design file: its first token is a number
// (a design file starts with a key, a table or a comment).
bool LooksLikeMagnetData(std::string_view text);

// Whether the file at `path` reads as a design file (false when it cannot be read).
bool IsDesignFile(const std::string& path);

// The one loader of every front end. A magnet data file is read with its lengths in `unit`
// (centimetres when none is given) and becomes the design of its coils, its line-data section
// the design's lines when it reads as one; a design file is read as it stands, and refused
// (InputError) when a unit is given, since the file says its own.
Design LoadDesignOrMagnetFile(const std::string& path, std::optional<LengthUnit> unit);


// The first problem that would make the design's file unreadable: a negative radius, an inner
// radius above the outer, a bottom above the top, an unknown material, a slice count below 1,
// both or neither of material and br, a value outside its range (DesignLimits.h), an iron part's
// unknown curve or bad B-H table, two parts whose cross-sections overlap (naming both).
std::optional<DesignProblem> CheckDesign(const Design& design);

// What a user should know but may go on with: a part above its grade's maximum working
// temperature. One line per part, naming it.
std::vector<std::string> DesignWarnings(const Design& design);

// "part 2" or "part 2 (\"outer ring\")": how messages name a part (index from 0 in, from 1 out).
std::string PartLabel(const Design& design, std::size_t index);

// The grades whose names are nearest to `name` (at most `count`, nearest first): what an error
// for an unknown material suggests.
std::vector<std::string> NearestMaterials(std::string_view name, std::size_t count = 3);
