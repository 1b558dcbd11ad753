#pragma once
// The one error type for bad input: a magnet data file, a line-data section, a page field,
// a command-line argument or a file read back by a plot. The message carries its context
// (file, line, coil, field, offending token) and is shown to the user as it stands.

#include <stdexcept>
#include <string>

class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};
