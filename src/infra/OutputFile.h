#pragma once
// An output file written whole or not at all: the text goes to a temporary file in the target's
// folder, which replaces the target only on Commit. A file that is never committed (a failed or
// cancelled run) is removed, and the target keeps its earlier contents.

#include <initializer_list>
#include <string>
#include <string_view>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file. `role` names the file in a message when the name is empty
    // (e.g. "Br file"). Throws InputError "<path>: cannot be created: <reason>".
    void Open(const std::string& path, const std::string& role);
    // Buffered; throws InputError "<path>: cannot be written: <reason>".
    void Write(std::string_view text);
    // Flushes, closes and renames the temporary file over the target; throws InputError
    // naming the target when any of it fails (the temporary file is then removed).
    void Commit();
    // The first half of Commit: the text flushed and on the disk, the target not yet replaced.
    void Sync();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    const std::string& Path() const { return m_path; }

private:
    void Flush();
    [[noreturn]] void Fail(const char* what, int err);

    std::string m_path;    // the name as given, for messages
    std::string m_target;  // where the file lands (a symbolic link is written through)
    std::string m_temp;
    int m_fd = -1;
    bool m_synced = false;
    std::string m_buffer;
};

// Commits several files of one run: all of them reach the disk side by side (each waits for the
// disk on its own thread) before any target is replaced, so a failure there leaves every target
// as it was. Throws the first file's error.
void CommitTogether(std::initializer_list<OutputFile*> files);
