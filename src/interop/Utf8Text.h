#pragma once
// Names read from other programs' files as UTF-8, which the design file and the mapping file
// (TOML) need: valid UTF-8 stays as it is, and each byte that is not part of a valid sequence is
// taken as Latin-1, the single-byte code page older DXF files and models are written in.

#include <string>

std::string AsUtf8(const std::string& text);
