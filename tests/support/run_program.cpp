/*
 * Runs a child with its three standard streams on pipes and moves all the data from the caller's
 * thread. The constructor forks; pump does one poll round of writing input and collecting output,
 * and both WaitForError and Wait are loops over it. Wait then reaps the child and clears m_pid,
 * after which signals do nothing. A descriptor of -1 means that stream is finished.
 */
#include "support/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Resetting fd to -1 makes a second close harmless and takes the stream out of later polls.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A program that stops reading must not kill the test with SIGPIPE; its own SIGPIPE is set back
// to the default before it starts.
void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

} // namespace

// A failure before or at the fork leaves m_pid not above 0, so Started() is false and Wait returns
// the initial -1.
RunningProgram::RunningProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
    : m_input(options.input) {
    if (argv.empty()) return;
    IgnoreBrokenPipes();
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return;
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        if (options.ownProcessGroup) setpgid(0, 0);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        if (options.fileSizeLimit >= 0) {
            const rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.standardErrorClosed) close(err[0]);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The dup2 copies at 0 to 2 stay open; everything above goes, including descriptors the
        // test opened without O_CLOEXEC.
        close_range(3, ~0U, 0);
        execvp(args[0], args.data());
        // Reached only when exec fails: 127 is the shell's code for a command not found, and _exit
        // skips the test's own exit handlers.
        _exit(127);
    }
    // The child's ends must close here, or the parent's own copies of the write ends would keep
    // output from ever reaching its end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
    if (options.standardErrorClosed) CloseFd(m_err);
    if (m_pid < 0) {
        CloseFd(m_in), CloseFd(m_out), CloseFd(m_err);
        return;
    }
    // With no input the pipe closes at once, so a program that reads sees the end immediately.
    if (m_input.empty())
        CloseFd(m_in);
    else
        fcntl(m_in, F_SETFL, O_NONBLOCK); // never block on input while output waits
}

RunningProgram::~RunningProgram() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Reaps the killed child so that no zombie is left.
        Wait();
    }
    CloseFd(m_in), CloseFd(m_out), CloseFd(m_err);
}

// One round of input and output; false once there is nothing left to read.
bool RunningProgram::pump(int timeoutMs) {
    if (m_out < 0 && m_err < 0) {
        CloseFd(m_in);
        return false;
    }
    pollfd fds[3];
    int n = 0;
    if (m_out >= 0) fds[n++] = {m_out, POLLIN, 0};
    if (m_err >= 0) fds[n++] = {m_err, POLLIN, 0};
    // Input goes last: closing it sets m_in to -1 after the outputs have been compared with it.
    if (m_in >= 0) fds[n++] = {m_in, POLLOUT, 0};
    // A timeout counts as a round with nothing to do and returns true; the caller checks its own
    // deadline.
    if (poll(fds, nfds_t(n), timeoutMs) < 0) return errno == EINTR;
    char buf[65536];
    for (int i = 0; i < n; ++i) {
        if (!fds[i].revents) continue;
        if (fds[i].fd == m_in) {
            const ssize_t w = write(m_in, m_input.data() + m_sent, m_input.size() - m_sent);
            if (w > 0) m_sent += size_t(w);
            // A broken pipe means the program reads no more, so the rest counts as sent. After a
            // partial write, say 65536 of 100000 bytes, m_sent makes the next round go on with the
            // other 34464.
            if (w < 0 && errno != EINTR && errno != EAGAIN) m_sent = m_input.size();
            if (m_sent == m_input.size()) CloseFd(m_in);
            continue;
        }
        // A reference to the member, so that CloseFd below marks the stream itself as finished.
        int& fd = fds[i].fd == m_out ? m_out : m_err;
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r > 0)
            (&fd == &m_out ? m_result.out : m_result.err).append(buf, size_t(r));
        else if (r == 0 || (errno != EINTR && errno != EAGAIN))
            CloseFd(fd);
    }
    return true;
}

bool RunningProgram::WaitForError(const std::function<bool(const std::string&)>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // The test runs before each pump, so text from the last read is still examined before a closed
    // stream or the deadline gives false.
    while (!done(m_result.err)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !pump(int(left.count()))) return false;
    }
    return true;
}

void RunningProgram::Signal(int sig) {
    if (m_pid > 0) kill(m_pid, sig);
}

void RunningProgram::SignalGroup(int sig) {
    // A negative pid addresses the group whose id is m_pid, which exists only if the child became
    // its leader.
    if (m_pid > 0) kill(-m_pid, sig);
}

int RunningProgram::Wait() {
    // Output is drained before waitpid, since a program blocked on a full pipe would never exit.
    while (pump(-1)) {
    }
    if (m_pid <= 0) return m_result.exitStatus;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The pid may be reused once reaped; clearing it keeps later signals from a stranger and makes
    // a second Wait return the stored status.
    m_pid = -1;
    m_result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_result.exitStatus;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
    RunningProgram program(argv, options);
    program.Wait();
    return program.Result();
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
    ProgramOptions options;
    options.input = input;
    return RunProgram(argv, options);
}
