#pragma once
// The reader of one [[iron]] table of a design file:
//   name = "cup"
//   outline = [[r1, z1], [r2, z2], ...]      or   r = [inner, outer] and z = [bottom, top]
//   mu_r = 1000   or   material = "steel-1010"   or   bh = [[H_A_per_m, B_T], ...]
// Errors are InputError "file:line: key: message"; the outline is checked as IronOutline.h says.
// Whether a material name or a B-H table is valid is the solver's to say (model/iron).

#include "model/data/Design.h"

#ifndef TOML_HEADER_ONLY
#define TOML_HEADER_ONLY 1
#endif
#ifndef TOML_FLOAT_CHARCONV
#define TOML_FLOAT_CHARCONV 1
#endif
#ifndef TOML_ENABLE_FORMATTERS
#define TOML_ENABLE_FORMATTERS 0
#endif
#include <toml++/toml.h>

#include <string>

IronPart ReadIronPart(const toml::table& table, const std::string& fileName);
