#pragma once
// Painting a recorded picture onto a page, and writing it to a PNG or SVG file.

#include "drawing/DisplayList.h"

#include <string>
#include <vector>

class QPainter;

void PaintPicture(QPainter& painter, const std::vector<DrawOp>& ops);
// The format follows the file's extension (.svg, otherwise PNG). False, with a reason, on failure.
bool SavePictureFile(const DisplayList& picture, const std::string& path, std::string& error);
