#pragma once
// The one exception a computation throws when its cancel flag (a Cancel button, Ctrl-C) stops
// it part-way, from the mesher's child process to a command: each front end catches this type
// alone. What it says is shown as it stands.

#include <stdexcept>
#include <string>

class Cancelled : public std::runtime_error {
public:
    explicit Cancelled(const std::string& what = "cancelled") : std::runtime_error(what) {}
};
