// The design-file reader on any text. It must end, refuse bad input with an InputError whose
// message starts with the file's name and a line number, and anything it accepts must write back
// to a text that reads as the same design, and to the same text again.

#include "FuzzCheck.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// "fuzz.toml:<digits>: " at the start of a message.
bool HasAPlace(const char* message)
{
    const std::string_view prefix = "fuzz.toml:";
    const std::string_view m = message;
    if (m.substr(0, prefix.size()) != prefix)
        return false;
    std::size_t i = prefix.size();
    const std::size_t digits = i;
    while (i < m.size() && m[i] >= '0' && m[i] <= '9')
        ++i;
    return i > digits && m.substr(i, 2) == ": ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Design design;
    try {
        design = ParseDesign(text, "fuzz.toml");
    } catch (const InputError& e) {
        Require(HasAPlace(e.what()), "a refusal without file and line");
        return 0;
    }
    const std::string written = FormatDesign(design);
    Design back;
    try {
        back = ParseDesign(written, "fuzz.toml");
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Require(false, "a design written by FormatDesign does not read back");
    }
    Require(back == design, "a design read back differs from the one written");
    Require(FormatDesign(back) == written, "a design written twice differs");
    // The coil table and the warnings of an accepted design are computed without error.
    (void)AxialCoils(design);
    (void)DesignWarnings(design);
    return 0;
}
