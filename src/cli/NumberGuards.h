#pragma once
// The last checks of the numbers a command takes and prints: a point beyond the range of the
// design's lengths is refused by its option, and a result that is not finite is an error naming
// the quantity and the point rather than a "nan" or "inf" a script would take for an answer.

#include "model/data/Design.h"

#include <initializer_list>
#include <string>
#include <utility>

// Refuses (InputError "option: ...") a coordinate more than 1e6 m from the origin.
void CheckPointOption(const Design& design, const char* option, double value);

// "(r, z)" as the messages write a point.
std::string PointText(double r, double z);

// Throws InputError "command: quantity at `where` is not a finite number (nan)" for the first of
// `values` that is not finite.
void RequireFinite(const char* command, const std::string& where,
                   std::initializer_list<std::pair<const char*, double>> values);
