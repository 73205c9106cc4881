/*
 * Forks a child under the given limits, with input and output on /dev/null and standard error on a
 * pipe. The parent reads that pipe to its end and only then reaps the child, so a full pipe cannot
 * block both.
 */
#include "support/limited_run.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramResult RunLimited(const std::vector<std::string>& argv, const RunLimits& limits) {
    ProgramResult result;
    if (argv.empty()) return result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The read end closes before the fork, so neither process holds a reader when the program
    // first writes.
    if (limits.standardErrorClosed) {
        close(fds[0]);
        fds[0] = -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The signals as a shell would leave them to a program it starts.
        signal(SIGPIPE, SIG_DFL);
        // An ignored signal stays ignored across exec, so the defaults must be set here.
        signal(SIGXFSZ, SIG_DFL);
        if (limits.fileSizeLimit >= 0) {
            const rlimit limit = {rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(fds[1], 2);
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent held this write end, the read below would never see the end.
    close(fds[1]);
    if (fds[0] >= 0) {
        char buf[4096];
        for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) != 0;) {
            if (r < 0) {
                if (errno == EINTR) continue;
                break;
            }
            result.err.append(buf, size_t(r));
        }
        close(fds[0]);
    }
    if (pid < 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
