#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A problem of a design's values, wherever the design came from: `Part` is the part's index
// (none for the design as a whole), `Key` the design file's key.
struct DesignProblem {
    std::optional<std::size_t> Part;
    std::string Key;
    std::string Message;
};
