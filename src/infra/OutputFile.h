#pragma once
// An output file written whole or not at all: the text goes to a temporary file in the target's
// folder, which replaces the target only on Commit. A file that is never committed (a failed or
// cancelled run) is removed, and the target keeps its earlier contents.
//
// What the name is decides how it is written (ResolveOutput):
// - a regular file, or a name not there yet: replaced as above, keeping an existing file's
//   permissions and owner;
// - a symbolic link to a regular file: the link's target is replaced (the temporary file goes
//   beside the target) and the link stays; a link to anything else, or to nothing, is refused;
// - a character device (/dev/null, a terminal) or a FIFO: written in place as the text comes, with
//   nothing to put in place (a cancelled run may have written part of it);
// - /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N: the process's own descriptor, written in
//   place at its offset (a pipe, a terminal, or a file the shell opened);
// - a folder, a block device or a socket: refused.
// Temporary files of processes that died without removing theirs (kill -9, a crash) are removed
// by the next Open into the same folder.

#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/types.h>

// Where an output lands and how it is written.
struct OutputTarget {
    enum Kind { Replaced, Streamed } How = Replaced;
    std::string Path;   // the file replaced (a link resolved), or the stream opened
    int Descriptor = -1;  // a standard stream's descriptor (/dev/stdout is 1), else -1
    bool Exists = false;  // a Replaced file that is there already
    dev_t Device = 0;     // the existing file's, for its mode and owner
    mode_t Mode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
};

// Throws InputError "<path>: <what is wrong>" for a name that cannot be written: a folder, a
// read-only file, a link that does not lead to a writable regular file, a block device, a socket.
// `role` names the file when the name is empty.
OutputTarget ResolveOutput(const std::string& path, const std::string& role);
// A new descriptor (close-on-exec) for a Streamed target; a FIFO's open waits for its reader.
// Throws InputError "<path>: cannot be created: <reason>".
int OpenStream(const OutputTarget& target, const std::string& path);
// Gives a file made to replace `target` the target's permissions and, where the process may, its
// owner (errors left out: the file stays the process's own).
void KeepModeAndOwner(int fd, const OutputTarget& target);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file (or opens the stream). `role` names the file in a message when
    // the name is empty (e.g. "Br file"). Throws InputError "<path>: cannot be created: <reason>"
    // and the refusals of ResolveOutput.
    void Open(const std::string& path, const std::string& role);
    // Buffered; throws InputError "<path>: cannot be written: <reason>".
    void Write(std::string_view text);
    // Hands the buffered text to the file now (a stream's reader sees it).
    void Flush();
    // Flushes, closes and renames the temporary file over the target; throws InputError
    // naming the target when any of it fails (the temporary file is then removed).
    void Commit();
    // The first half of Commit: the text flushed and on the disk, the target not yet replaced.
    void Sync();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    const std::string& Path() const { return m_path; }
    // Written in place (a device, a FIFO, a standard stream): nothing to put in place.
    bool Streamed() const { return m_target.How == OutputTarget::Streamed; }

private:
    friend void CommitTogether(std::initializer_list<OutputFile*> files);
    // The second half of Commit: closes the file and puts it in place.
    void Publish();
    [[noreturn]] void Fail(const char* what, int err);

    std::string m_path;  // the name as given, for messages
    OutputTarget m_target;
    std::string m_temp;
    int m_slot = -1;  // in the table a signal handler removes temporary files from
    int m_fd = -1;
    bool m_synced = false;
    std::string m_buffer;
};

// Commits several files of one run: all of them reach the disk side by side (each waits for the
// disk on its own thread) before any target is replaced, so a failure there leaves every target
// as it was. They are then put in place under a lock on each of their folders (flock on
// ".morvantm.lock" there, removed after), so that runs writing the same names leave one run's
// set, not a mix. Throws the first file's error.
void CommitTogether(std::initializer_list<OutputFile*> files);

// For a signal handler that ends the process (async-signal-safe). Removes the temporary files
// of this process (not those of a forked child's copy of the table) and returns true; no set of
// files is put in place from then on. Returns false, removing nothing, while CommitTogether puts
// a set in place: the function given to WhenSetPublished is called when it is done, on the
// thread that put it in place.
bool RemoveTemporaryFilesForExit() noexcept;
void WhenSetPublished(void (*then)());
