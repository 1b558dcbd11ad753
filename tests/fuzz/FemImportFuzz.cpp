// The finite-element model import on any text. It must end, refuse bad input with an InputError
// naming the file first, and a design it accepts must be one a design file holds: written and
// read back, the same design.

#include "FuzzCheck.h"

#include "interop/FemModel.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = (ScratchFolder() / "in.fem").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    FemImport in;
    try {
        in = ImportFem(path);
    } catch (const InputError& e) {
        Require(std::string(e.what()).rfind(path + ":", 0) == 0, "a refusal that names no file");
        return 0;
    }
    Require(!in.Result.Parts.empty(), "a design of no parts accepted");
    const std::string written = FormatDesign(in.Result);
    Design back;
    try {
        back = ParseDesign(written, "fuzz.toml");
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Require(false, "an imported design does not read back as a design file");
    }
    Require(back == in.Result, "an imported design reads back different");
    return 0;
}
