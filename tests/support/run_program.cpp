#include "support/run_program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    bool open() { return pipe2(fd, O_CLOEXEC) == 0; }
    void close(int i) {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
    }
    ~Pipe() {
        close(0);
        close(1);
    }
};

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
    ProgramResult result;
    if (argv.empty()) return result;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) return result;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        dup2(in.fd[0], 0);
        dup2(out.fd[1], 1);
        dup2(err.fd[1], 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    in.close(0);
    out.close(1);
    err.close(1);

    // A program that stops reading must not kill the test with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    size_t sent = 0;
    if (input.empty())
        in.close(1);
    else
        fcntl(in.fd[1], F_SETFL, O_NONBLOCK); // never block on input while output waits

    char buf[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        int n = 0;
        if (out.fd[0] >= 0) fds[n++] = {out.fd[0], POLLIN, 0};
        if (err.fd[0] >= 0) fds[n++] = {err.fd[0], POLLIN, 0};
        if (in.fd[1] >= 0) fds[n++] = {in.fd[1], POLLOUT, 0};
        if (poll(fds, nfds_t(n), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in.fd[1]) {
                const ssize_t w = write(in.fd[1], input.data() + sent, input.size() - sent);
                if (w > 0) sent += size_t(w);
                if (w < 0 && errno != EINTR && errno != EAGAIN) sent = input.size();
                if (sent == input.size()) in.close(1);
                continue;
            }
            const ssize_t r = read(fds[i].fd, buf, sizeof buf);
            if (r > 0) {
                (fds[i].fd == out.fd[0] ? result.out : result.err).append(buf, size_t(r));
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                (fds[i].fd == out.fd[0] ? out : err).close(0);
            }
        }
    }
    in.close(1);
    sigaction(SIGPIPE, &previous, nullptr);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}
