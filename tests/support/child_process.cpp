/*
 * Starts a program with fork and exec and reads its standard error through a pipe. WaitForError
 * gathers the text in m_err until a condition holds; Wait reads on before it reaps the child, and
 * the destructor kills a child that was not reaped and then takes the same path. A positive m_pid
 * means a child still to be reaped, and m_errFd is -1 once the pipe is closed.
 */
#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

WatchedChild::WatchedChild(const std::vector<std::string>& argv) {
    if (argv.empty()) return;
    int fds[2];
    // Close-on-exec drops both pipe ends in the new program, while the copy that dup2 makes on
    // descriptor 2 lacks the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(fds[1], 2);
        execvp(args[0], args.data());
        // Reached only when exec fails. _exit leaves alone the exit handlers and unflushed stdio
        // buffers inherited from the parent, and Wait then returns 127.
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file, even after the
    // child's death.
    close(fds[1]);
    m_errFd = fds[0];
    if (m_pid < 0) {
        close(m_errFd);
        m_errFd = -1;
    }
}

WatchedChild::~WatchedChild() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait();
    }
    if (m_errFd >= 0) close(m_errFd);
}

bool WatchedChild::WaitForError(const std::function<bool(const std::string&)>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done(m_err)) {
        if (m_errFd < 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {m_errFd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) < 0 && errno != EINTR) return false;
        char buf[4096];
        const ssize_t r = read(m_errFd, buf, sizeof buf);
        if (r > 0) {
            m_err.append(buf, size_t(r));
        } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(m_errFd);
            m_errFd = -1;
        }
    }
    return true;
}

void WatchedChild::Signal(int sig) {
    if (m_pid > 0) kill(m_pid, sig);
}

int WatchedChild::Wait() {
    // A condition that never holds keeps the reading going, so a child with much to write is not
    // stuck on a full pipe while waitpid waits for it.
    WaitForError([](const std::string&) { return false; });
    if (m_pid <= 0) return -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
