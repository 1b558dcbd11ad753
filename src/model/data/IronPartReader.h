#pragma once
// The reader of one [[iron]] table of a design file:
//   name = "cup"
//   outline = [[r1, z1], [r2, z2], ...]      or   r = [inner, outer] and z = [bottom, top]
//   mu_r = 1000   or   material = "steel-1010"   or   bh = [[H_A_per_m, B_T], ...]
// Errors are InputError "file:line: key: message"; the outline is checked as IronOutline.h says.
// Whether a material name or a B-H table is valid is the solver's to say (model/iron).

#include "model/data/Design.h"

#include "model/data/Toml.h"

#include <string>

IronPart ReadIronPart(const toml::table& table, const std::string& fileName);
