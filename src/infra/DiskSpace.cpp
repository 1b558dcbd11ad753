/*
 * Measures the room left in a file's folder and words byte counts for messages.
 */
#include "infra/DiskSpace.h"

#include "infra/OutputFormat.h"

#include <filesystem>

#include <sys/stat.h>
#include <sys/statvfs.h>

FolderSpace SpaceFor(const std::string& file)
{
    FolderSpace space;
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty())
        folder = ".";
    space.Folder = folder.string();
    struct stat st {};
    struct statvfs vfs {};
    if (::stat(space.Folder.c_str(), &st) != 0 || ::statvfs(space.Folder.c_str(), &vfs) != 0)
        return space;
    space.Known = true;
    space.Device = static_cast<std::uint64_t>(st.st_dev);
    // f_bavail counts blocks of f_frsize bytes; both are widened first so that the product is
    // taken in 64 bits.
    space.FreeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return space;
}

std::string ByteCount(double bytes)
{
    static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    int unit = 0;
    // 999.5 and not 1000: 999.7 in three digits would print as 1e+03, so it moves up and becomes 1
    // kB.
    while (bytes >= 999.5 && unit < 8) {
        bytes /= 1000;
        ++unit;
    }
    return FormatGeneral(bytes, 3) + " " + kUnits[unit];
}
