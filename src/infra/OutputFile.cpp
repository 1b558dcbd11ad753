#include "infra/OutputFile.h"

#include "model/data/InputError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string Reason(int err) { return std::generic_category().message(err); }

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw InputError(path + ": cannot be created: " + why);
}

// ---- the temporary files a signal handler removes

// Fixed slots, so that a handler can walk them without locks or allocation: a slot is free (0),
// being filled (1) or holds a path (2).
constexpr int kSlots = 256;
struct Slot {
    std::atomic<int> State{0};
    char Path[PATH_MAX];
};
Slot g_slots[kSlots];
std::atomic<pid_t> g_owner{0};  // the process the table is of: a forked child has a copy

int Register(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    g_owner.store(::getpid());
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        if (g_slots[i].State.compare_exchange_strong(free, 1)) {
            std::memcpy(g_slots[i].Path, path.c_str(), path.size() + 1);
            g_slots[i].State.store(2);
            return i;
        }
    }
    return -1;  // a run with this many files open at once: the next run's sweep removes a leftover
}

void Unregister(int& slot)
{
    if (slot >= 0)
        g_slots[slot].State.store(0);
    slot = -1;
}

// Sets being put in place (> 0), or -1 once the process ends on a signal.
std::atomic<int> g_publishing{0};
std::atomic<void (*)()> g_whenPublished{nullptr};

class PublishingScope {
public:
    PublishingScope()
    {
        int now = g_publishing.load();
        for (;;) {
            if (now < 0)
                for (;;)
                    ::pause();  // the process is ending: nothing more is put in place
            if (g_publishing.compare_exchange_weak(now, now + 1))
                return;
        }
    }
    ~PublishingScope()
    {
        if (g_publishing.fetch_sub(1) == 1)
            if (void (*then)() = g_whenPublished.load())
                then();
    }
    PublishingScope(const PublishingScope&) = delete;
    PublishingScope& operator=(const PublishingScope&) = delete;
};

// ---- names

// The host in temporary names, so that a folder shared between machines (or containers) is swept
// only of this host's dead processes' files.
const std::string& HostTag()
{
    static const std::string tag = [] {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        std::uint32_t hash = 2166136261u;
        for (const char* c = name; *c; ++c)
            hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
        return std::string(text);
    }();
    return tag;
}

// A name no other writer uses at the same moment: ".<name>.<pid>-<unique>-<host>.tmp" next to the
// target.
std::string TempName(const std::filesystem::path& target)
{
    static std::atomic<unsigned long long> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char unique[96];
    std::snprintf(unique, sizeof unique, "%ld-%llx-%llx-%s", static_cast<long>(::getpid()), ticks & 0xffffffULL,
                  counter.fetch_add(1), HostTag().c_str());
    std::filesystem::path temp = target.parent_path() / ("." + target.filename().string() + "." + unique + ".tmp");
    return temp.string();
}

bool AllOf(const std::string& s, const char* chars)
{
    return !s.empty() && s.find_first_not_of(chars) == std::string::npos;
}

// Whether `name` is a temporary file of a process of this host that no longer runs. Names
// without the host (of earlier versions) count as this host's.
bool IsStaleTemporary(const std::string& name)
{
    constexpr std::string_view tail = ".tmp";
    if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - tail.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::vector<std::string> fields;
    std::size_t start = dot + 1;
    for (;;) {
        const std::size_t dash = stem.find('-', start);
        fields.push_back(stem.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    if (fields.size() != 3 && fields.size() != 4)
        return false;
    const char* hex = "0123456789abcdef";
    if (!AllOf(fields[0], "0123456789") || fields[0].size() > 9 || !AllOf(fields[1], hex) || !AllOf(fields[2], hex))
        return false;
    if (fields.size() == 4 && fields[3] != HostTag())
        return false;
    const long pid = std::stol(fields[0]);
    if (pid <= 0 || pid == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Once per folder and process: the sweep reads the whole folder.
void RemoveStaleTemporaries(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir))
        if (IsStaleTemporary(entry->d_name))
            (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
    ::closedir(dir);
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// /dev/stdout and its kin: the process's own descriptor, whatever it is open on.
int StandardStream(const std::string& path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"})
        if (path.compare(0, prefix.size(), prefix) == 0) {
            const std::string number = path.substr(prefix.size());
            if (AllOf(number, "0123456789") && number.size() <= 9)
                return std::stoi(number);
        }
    return -1;
}

const char* KindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

std::string LinkText(const std::string& path)
{
    char text[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text - 1);
    return n < 0 ? std::string() : std::string(text, static_cast<std::size_t>(n));
}

// The folder's lock, held while a set of files is put in place. The lock file is removed by its
// holder; one who locked a file already removed sees that it is no longer the folder's and tries
// again.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : m_path(folder + "/.morvantm.lock")
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (m_fd < 0)
                m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (m_fd < 0)
                return;  // a folder the lock cannot be made in: the files go in place unlocked
            while (::flock(m_fd, LOCK_EX) != 0)
                if (errno != EINTR) {
                    Close();
                    return;
                }
            struct stat held {}, now {};
            if (::fstat(m_fd, &held) == 0 && ::stat(m_path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
                held.st_ino == now.st_ino)
                return;
            Close();
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::unlink(m_path.c_str());
        Close();
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    std::string m_path;
    int m_fd = -1;
};

}  // namespace

OutputTarget ResolveOutput(const std::string& path, const std::string& role)
{
    if (path.empty())
        throw InputError(role + ": no file name given");
    OutputTarget t;
    t.Path = path;
    if (const int fd = StandardStream(path); fd >= 0) {
        if (::fcntl(fd, F_GETFD) < 0)
            Refuse(path, Reason(errno));
        t.How = OutputTarget::Streamed;
        t.Descriptor = fd;
        return t;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            Refuse(path, Reason(errno));
        return t;  // a new file: creating its temporary file says what is wrong with the folder
    }
    if (S_ISLNK(st.st_mode)) {
        const std::string to = LinkText(path);
        if (::stat(path.c_str(), &st) != 0)
            Refuse(path, errno == ENOENT ? "it is a symbolic link to \"" + to + "\", which does not exist"
                                         : "it is a symbolic link to \"" + to + "\": " + Reason(errno));
        if (!S_ISREG(st.st_mode))
            Refuse(path, "it is a symbolic link to " + std::string(KindName(st.st_mode)) + " (\"" + to +
                             "\"); only a link to a regular file is written through");
        std::error_code ec;
        const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
        if (ec)
            Refuse(path, ec.message());
        t.Path = resolved.string();
    }
    if (S_ISREG(st.st_mode)) {
        if (::access(t.Path.c_str(), W_OK) != 0)
            Refuse(path, Reason(errno));
        t.Exists = true;
        t.Device = st.st_dev;
        t.Mode = st.st_mode;
        t.Owner = st.st_uid;
        t.Group = st.st_gid;
        return t;
    }
    if (S_ISDIR(st.st_mode))
        Refuse(path, Reason(EISDIR));
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        if (::access(path.c_str(), W_OK) != 0)
            Refuse(path, Reason(errno));
        t.How = OutputTarget::Streamed;
        return t;
    }
    Refuse(path, "it is " + std::string(KindName(st.st_mode)));
}

int OpenStream(const OutputTarget& target, const std::string& path)
{
    int fd = -1;
    if (target.Descriptor >= 0) {
        fd = ::fcntl(target.Descriptor, F_DUPFD_CLOEXEC, 3);
    } else {
        do
            fd = ::open(target.Path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        Refuse(path, Reason(errno));
    return fd;
}

void KeepModeAndOwner(int fd, const OutputTarget& target)
{
    if (!target.Exists)
        return;
    if (target.Owner != ::geteuid() || target.Group != ::getegid())
        if (::fchown(fd, target.Owner, target.Group) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), target.Group);
    // After the owner: a change of owner clears the set-id bits.
    (void)::fchmod(fd, target.Mode & 07777);
}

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
    m_buffer.clear();
    m_target = ResolveOutput(path, role);
    if (Streamed()) {
        m_fd = OpenStream(m_target, path);
        m_buffer.reserve(kBufferSize);
        return;
    }

    RemoveStaleTemporaries(FolderOf(m_target.Path));
    const std::filesystem::path target(m_target.Path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TempName(target);
        // Known to the signal handler before it exists, so that no moment leaves it behind.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(temp, ec);
        m_slot = Register(ec ? temp : absolute.string());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = temp;
            KeepModeAndOwner(m_fd, m_target);
            m_buffer.reserve(kBufferSize);
            return;
        }
        const int err = errno;
        Unregister(m_slot);
        if (err != EEXIST)
            Fail("cannot be created", err);
    }
    Fail("cannot be created", EEXIST);
}

void OutputFile::Flush()
{
    if (m_fd < 0)
        Fail("cannot be written", EBADF);
    // What the program printed on the same stream comes first.
    if (m_target.Descriptor == STDOUT_FILENO)
        std::fflush(stdout);
    else if (m_target.Descriptor == STDERR_FILENO)
        std::fflush(stderr);
    std::size_t done = 0;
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
    if (!Streamed() && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        Fail("cannot be written", errno);
    m_synced = true;
}

void OutputFile::Publish()
{
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Fail("cannot be written", errno);
    if (Streamed())
        return;
    if (::rename(m_temp.c_str(), m_target.Path.c_str()) != 0)
        Fail("cannot be written", errno);
    m_temp.clear();
    Unregister(m_slot);
}

void OutputFile::Commit()
{
    Sync();
    Publish();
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
    Unregister(m_slot);
    m_buffer.clear();
}

void CommitTogether(std::initializer_list<OutputFile*> files)
{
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

    // Each folder locked once, in one order, so that two runs never wait for each other's.
    std::vector<std::string> folders;
    for (OutputFile* f : files)
        if (!f->Streamed()) {
            std::error_code ec;
            const std::string folder = FolderOf(f->m_target.Path);
            const std::filesystem::path real = std::filesystem::canonical(folder, ec);
            folders.push_back(ec ? folder : real.string());
        }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    const PublishingScope publishing;  // a signal that ends the process waits for the whole set
    std::vector<std::unique_ptr<FolderLock>> locks;
    for (const std::string& folder : folders)
        locks.push_back(std::make_unique<FolderLock>(folder));
    for (OutputFile* f : files)
        f->Publish();
}

bool RemoveTemporaryFilesForExit() noexcept
{
    int idle = 0;
    if (!g_publishing.compare_exchange_strong(idle, -1) && idle > 0)
        return false;
    if (g_owner.load() != ::getpid())
        return true;
    for (Slot& slot : g_slots)
        if (slot.State.load() == 2)
            ::unlink(slot.Path);
    return true;
}

void WhenSetPublished(void (*then)()) { g_whenPublished.store(then); }
