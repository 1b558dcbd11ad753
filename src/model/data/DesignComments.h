#pragma once
// A design file's comments across a rewrite. The writer formats a design afresh from its values,
// which would drop every comment a designer wrote in the file; KeepComments carries them over:
// a comment above a table or key goes back above the same table or key, a comment at a line's
// end to the end of the same line, the file's opening comment stays on top and its closing one
// at the end. A part is found again by its name within its kind, or else by its place among the
// parts of its kind. Comments of a key the rewrite no longer holds go under their part's header;
// those of a removed part go with it; comments inside a value written over several lines are
// not kept.

#include <string>
#include <string_view>

// `rewritten` (the writer's text, which has no comments) with the comments of `original` (the text it replaces) in their places.
std::string KeepComments(std::string_view original, std::string_view rewritten);
