/*
 * Finds paths that lead to the same file by comparing what stat reports. RefuseFileClashes first
 * identifies the inputs that exist, then takes the outputs in order, checking each against the
 * outputs kept before it and then against those inputs; the first match throws.
 */
#include "infra/FileClash.h"

#include "infra/OutputFile.h"
#include "model/data/InputError.h"

#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace {

struct Identity {
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Name;  // for a file not there yet: its name in the folder of Device and Inode

    bool operator==(const Identity& o) const { return Device == o.Device && Inode == o.Inode && Name == o.Name; }
};

std::optional<Identity> IdentityOf(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link and its target get one identity; Name stays empty for a file
    // that exists.
    if (::stat(path.c_str(), &st) == 0)
        return Identity{st.st_dev, st.st_ino, {}};
    const std::filesystem::path p(path);
    const std::string folder = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
    if (::stat(folder.c_str(), &st) != 0)
        return std::nullopt;
    // With neither there yet, "x" and "./x" both give the current folder's device and inode plus
    // the name x, and so compare equal.
    return Identity{st.st_dev, st.st_ino, p.filename().string()};
}

bool WrittenInPlace(const std::string& path)
{
    try {
        return ResolveOutput(path, "output").How == OutputTarget::Streamed;
    } catch (const InputError&) {
        return true;  // refused when it is opened, with its own message
    }
}

std::string Named(const NamedFile& f) { return f.Option + " \"" + f.Path + "\""; }

}  // namespace

void RefuseFileClashes(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs)
{
    std::vector<std::pair<const NamedFile*, Identity>> read, written;
    // An input that does not exist comes back with a Name and is dropped: it has no contents to
    // overwrite.
    for (const NamedFile& f : inputs)
        if (!f.Path.empty())
            if (const auto id = IdentityOf(f.Path); id && id->Name.empty())
                read.emplace_back(&f, *id);
    for (const NamedFile& f : outputs) {
        if (f.Path.empty() || WrittenInPlace(f.Path))
            continue;
        const auto id = IdentityOf(f.Path);
        if (!id)
            continue;
        for (const auto& [other, otherId] : written)
            if (otherId == *id)
                throw InputError(Named(*other) + " and " + Named(f) + " are the same file");
        for (const auto& [input, inputId] : read)
            if (inputId == *id)
                throw InputError(Named(f) + " and the input " + Named(*input) + " are the same file");
        written.emplace_back(&f, *id);
    }
}
