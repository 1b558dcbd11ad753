#pragma once
// What the fuzz targets share: a check that stops the run with a message (libFuzzer keeps the
// input as a crash), a per-process scratch folder, and the split of a text input into lines.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

inline void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A folder of its own for this process, emptied once at start.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("morvant-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The first line of `text` (without its line end) and the rest.
inline std::string TakeLine(std::string& text)
{
    const auto end = text.find('\n');
    std::string line = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    return line;
}

// The numbers of a line, each as strtod reads it (inf and nan included); what is not a number
// reads as 0. At most `count`; missing ones are `fallback`.
inline std::vector<double> Numbers(const std::string& line, std::size_t count, double fallback)
{
    std::vector<double> values;
    const char* p = line.c_str();
    while (*p != '\0' && values.size() < count) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        values.push_back(v);
        p = end;
    }
    values.resize(count, fallback);
    return values;
}
