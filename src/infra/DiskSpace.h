#pragma once
// What a run that writes large files asks before it opens them: how much room the folder of a
// file has, and byte counts as a person reads them.

#include <cstdint>
#include <string>

struct FolderSpace {
    bool Known = false;           // false when the folder cannot be asked (it does not exist yet)
    std::string Folder;           // the folder the file lands in, as named in messages
    std::uint64_t Device = 0;     // files on one device share its free space
    std::uint64_t FreeBytes = 0;  // what an unprivileged writer may still fill
};

// The free space of the folder `file` would be written into.
FolderSpace SpaceFor(const std::string& file);

// "240 GB", "1.5 MB", "812 B": three significant digits, decimal units.
std::string ByteCount(double bytes);
