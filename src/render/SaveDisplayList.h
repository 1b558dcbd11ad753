#pragma once
// The picture of a DisplayList, laid out for its Size(), as a file: PNG (white background) or
// SVG, chosen by the name's extension (.png or .svg, any case). A PNG is at most 16384 pixels on
// a side.
//
// Needs a QGuiApplication, for the fonts of the text.

#include "drawing/Surface.h"

#include <string>

class DisplayList;

enum class PictureType { Png, Svg };

// The type the name asks for. Throws InputError for any other extension, and for a size that is
// not positive or too large for that type, naming the file: a front end calls this before a run
// so that a long run does not end in a refusal.
PictureType CheckPicture(const std::string& path, ClientSize size);

// The bytes of the picture file; `path` only names it in a message. Throws InputError.
std::string PictureBytes(const DisplayList& list, const std::string& path);

// Writes the picture whole or not at all: through a temporary file in the same folder renamed
// over the old one, so a failure leaves an earlier file as it was. Throws InputError for a name or
// size CheckPicture refuses, or a file that cannot be written.
void SaveDisplayList(const DisplayList& list, const std::string& path);
