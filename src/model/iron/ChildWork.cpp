#include "model/iron/ChildWork.h"
#include "model/data/Cancelled.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's reply: one status byte ('+' a result, '!' an error message), then the bytes.
void WriteAll(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        data += w;
        n -= std::size_t(w);
    }
}

[[noreturn]] void ChildMain(int fd, pid_t parent, const std::function<std::string()>& work)
{
    // Dies with the parent; the terminal's Ctrl-C (and `timeout`'s SIGTERM) reaches the whole
    // process group, but only the parent decides (it kills the child when it gives up).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::signal(sig, SIG_IGN);
    ::signal(SIGPIPE, SIG_DFL);
    std::string reply;
    try {
        reply = '+' + work();
    } catch (const std::exception& e) {
        reply = std::string("!") + e.what();
    } catch (...) {
        reply = "!an unknown error";
    }
    WriteAll(fd, reply.data(), reply.size());
    // No exit handlers, no flushing of the parent's buffered output.
    ::_exit(0);
}

// Kills and reaps the child on every way out of the parent's wait.
struct Child {
    pid_t Pid = -1;
    int Fd = -1;
    ~Child()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
};

}  // namespace

std::string RunInChild(const std::function<std::string()>& work, const std::atomic<bool>* cancel)
{
    int fds[2];
    pid_t pid;
    {
        // One fork at a time: a child forked while another call's pipe is open would hold that
        // pipe's writing end, and the other call would see its end only when this child exits.
        static std::mutex forking;
        std::lock_guard<std::mutex> hold(forking);
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid < 0) {
            const int err = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            throw std::runtime_error(std::string("cannot start a process: ") + std::strerror(err));
        }
        if (pid == 0) {
            ::close(fds[0]);
            ChildMain(fds[1], parent, work);
        }
        ::close(fds[1]);
    }
    Child child;
    child.Pid = pid;
    child.Fd = fds[0];

    std::string reply;
    char buffer[1 << 16];
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw Cancelled();
        pollfd p{child.Fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 5);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("cannot wait for a process: ") + std::strerror(errno));
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(child.Fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, std::size_t(n));
    }
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // ECHILD: the process ignores SIGCHLD, so the child was reaped without its status.
    const bool reaped = done < 0 && errno == ECHILD;
    child.Pid = -1;
    if (!reply.empty() && reply[0] == '+' && (reaped || (WIFEXITED(status) && WEXITSTATUS(status) == 0)))
        return reply.substr(1);
    if (!reply.empty() && reply[0] == '!')
        throw std::runtime_error(reply.substr(1));
    if (done == pid && WIFSIGNALED(status))
        throw std::runtime_error("the process stopped on signal " + std::to_string(WTERMSIG(status)));
    throw std::runtime_error("the process stopped without a result");
}
