/*
 * Text gathers in a memory buffer, goes to a uniquely named temporary file beside the target, and
 * takes the target's place by a rename at the very end. The order is Open, Write as often as
 * needed, then Commit, which calls Sync itself if that has not been done; all writing comes before
 * the first Sync. m_fd and m_temp record what is still to be cleaned up, and Fail discards it
 * before throwing. CommitTogether syncs several files in parallel and renames them only
 * afterwards.
 */
#include "infra/OutputFile.h"

#include "model/data/InputError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string Reason(int err) { return std::generic_category().message(err); }

// A name no other writer uses at the same moment: ".<name>.<unique>.tmp" next to the target.
std::string TempName(const std::filesystem::path& target)
{
    // The process id keeps processes apart and the counter keeps calls within one process apart;
    // should the name exist all the same, O_EXCL in Open detects it and another is tried.
    static std::atomic<unsigned long long> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char unique[64];
    std::snprintf(unique, sizeof unique, "%ld-%llx-%llx", static_cast<long>(::getpid()), ticks & 0xffffffULL,
                  counter.fetch_add(1));
    std::filesystem::path temp = target.parent_path() / ("." + target.filename().string() + "." + unique + ".tmp");
    return temp.string();
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

// `err` is passed by value, so the close and unlink in Discard cannot change the reason before it
// is reported.
void OutputFile::Fail(const char* what, int err)
{
    Discard();
    throw InputError(m_path + ": " + what + ": " + Reason(err));
}

void OutputFile::Open(const std::string& path, const std::string& role)
{
    Discard();
    m_synced = false;
    m_path = path;
    m_target = path;
    m_buffer.clear();
    if (path.empty())
        throw InputError(role + ": no file name given");

    // Keep what writing the file in place would keep: a link is written through, a read-only
    // file or a folder is refused, and the file's permissions stay as they were.
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    struct stat lst {};
    // A rename onto the link would replace the link itself, so m_target becomes the file behind
    // it.
    if (exists && ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        std::error_code ec;
        const auto resolved = std::filesystem::canonical(path, ec);
        if (!ec)
            m_target = resolved.string();
    }
    if (exists && S_ISDIR(st.st_mode))
        Fail("cannot be created", EISDIR);
    // A rename needs write permission on the folder, not on the file, so without this check a
    // read-only file would be replaced.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        Fail("cannot be created", errno);

    const std::filesystem::path target(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TempName(target);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = temp;
            if (exists)
                (void)::fchmod(m_fd, st.st_mode & 07777);
            m_buffer.reserve(kBufferSize);
            return;
        }
        if (errno != EEXIST)
            Fail("cannot be created", errno);
    }
    Fail("cannot be created", EEXIST);
}

void OutputFile::Flush()
{
    std::size_t done = 0;
    // A write may take only part of the buffer: if it accepts 40000 of 70000 bytes, the next round
    // sends the other 30000.
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot be written", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
}

void OutputFile::Write(std::string_view text)
{
    if (m_fd < 0)
        Fail("cannot be written", EBADF);
    m_buffer.append(text);
    if (m_buffer.size() >= kBufferSize)
        Flush();
}

void OutputFile::Sync()
{
    if (m_fd < 0)
        Fail("cannot be written", EBADF);
    if (m_synced)
        return;
    Flush();
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        Fail("cannot be written", errno);
    m_synced = true;
}

void OutputFile::Commit()
{
    Sync();
    const int fd = m_fd;
    // Cleared before the result of close is checked, so that Discard, called by Fail, does not
    // close the descriptor again.
    m_fd = -1;
    if (::close(fd) != 0)
        Fail("cannot be written", errno);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail("cannot be written", errno);
    // After the rename the temporary name is gone; an empty m_temp leaves the destructor nothing
    // to unlink.
    m_temp.clear();
}

void OutputFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_buffer.clear();
}

void CommitTogether(std::initializer_list<OutputFile*> files)
{
    // One slot per file, sized up front, so the references the threads hold stay valid and no two
    // threads share a slot. An exception leaving a thread would terminate the program, so it waits
    // here until all are joined.
    std::vector<std::exception_ptr> errors(files.size());
    std::vector<std::thread> threads;
    std::size_t i = 0;
    for (OutputFile* f : files) {
        std::exception_ptr& error = errors[i++];
        auto sync = [f, &error] {
            try {
                f->Sync();
            } catch (...) {
                error = std::current_exception();
            }
        };
        if (i == files.size())
            sync();  // the last one on this thread
        else
            threads.emplace_back(sync);
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    for (OutputFile* f : files)
        f->Commit();
}
