#pragma once
// Writes the picture of a DisplayList, laid out for its Size(), to a file: PNG (white background)
// or SVG, chosen by the name's extension (.png or .svg, any case). The file is written whole or
// not at all: through a temporary file in the same folder renamed over the old one, so a failure
// leaves an earlier file as it was.
//
// Throws InputError for an unknown extension, a size that is not positive (or, for PNG, more
// than 16384 pixels on a side), or a file that cannot be written. Needs a QGuiApplication, for
// the fonts of the text.

#include <string>

class DisplayList;

void SaveDisplayList(const DisplayList& list, const std::string& path);
