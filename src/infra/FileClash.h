#pragma once
// Outputs that would overwrite what the run still needs: another output of the same run, or a
// file it reads. Told by the file (device and inode; for a name not there yet, its folder and
// name), not by the spelling: a hard link, "./x" and "x", a link to the file all count. Outputs
// written in place (devices, FIFOs, the standard streams) destroy nothing and are left out.

#include <string>
#include <vector>

struct NamedFile {
    std::string Option;  // as the user gave it: "--br", or a positional's name
    std::string Path;    // empty: not asked for
};

// Throws InputError, before any work:
//   --br "o.txt" and --bz "o.txt" are the same file
//   --br "MagData1.txt" and the input --mag "MagData1.txt" are the same file
void RefuseFileClashes(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);
