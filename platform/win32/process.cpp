/*
 * Starts programs with posix_spawn and follows each one until it is reaped. Start resolves the
 * program's path, prepares descriptors, environment and process group, then spawns and registers
 * the child under the child-start lock. Wait and Terminate both run through the loop in WaitFor,
 * which polls the child's pidfd along with the stop descriptor and signals the group, while
 * ended() detects the end and reaps. A positive m_pid means a child still to be reaped; ended()
 * sets it back to -1 once the exit status is taken.
 */
#include "win32/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "win32/childstop.h"

extern char** environ;

namespace {

// readlink adds no NUL, so the string is built from the returned length. An empty result is
// skipped by the search.
std::string HostExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, size_t(n));
    const size_t cut = exe.rfind('/');
    return cut == std::string::npos ? std::string() : exe.substr(0, cut);
}

// Folders usually pass the X_OK test too, so the regular-file check keeps a folder of the
// program's name from being returned.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string DefaultPath() {
    const size_t n = confstr(_CS_PATH, nullptr, 0);
    if (n == 0) return "/usr/bin:/bin";
    std::string path(n, '\0');
    confstr(_CS_PATH, path.data(), n);
    // confstr's size counts the closing NUL, which must not become part of the last folder's name.
    path.resize(n - 1);
    return path;
}

// The host's environment with the given entries replacing those of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    // The name ends at the first '=', so a change PATH=/x drops the host's PATH=/bin but keeps
    // PATHS=/y.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const std::string& c : changes)
            if (nameOf(c) == nameOf(entry)) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

// The pointers lead into the strings of words, which must therefore outlive the result and stay
// unchanged. The closing null marks the end of the vector for posix_spawn.
std::vector<char*> PointersOf(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words)
        p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

std::string CurrentFolder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives -1 when the call is not known at build time or the kernel refuses it; WaitFor then falls
// back to short polling.
int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#else
    (void)pid;
    return -1;
#endif
}

// The child leads a process group of its own.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    bool ok;
    SpawnAttributes() {
        // Group 0 stands for the child's own pid, so the group's id equals m_pid and kill(-m_pid,
        // ...) reaches the child and the descendants that stay in its group.
        ok = posix_spawnattr_init(&attributes) == 0 &&
             posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP) == 0 &&
             posix_spawnattr_setpgroup(&attributes, 0) == 0;
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

struct FileActions {
    posix_spawn_file_actions_t actions;
    bool ok;
    FileActions() { ok = posix_spawn_file_actions_init(&actions) == 0; }
    ~FileActions() {
        if (ok) posix_spawn_file_actions_destroy(&actions);
    }
    // The child's descriptor target: the caller's fd, or /dev/null.
    bool Bind(int target, int fd, int nullFlags) {
        if (fd >= 0) return posix_spawn_file_actions_adddup2(&actions, fd, target) == 0;
        return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", nullFlags, 0) == 0;
    }
};

} // namespace

std::string FindProgramInSearchPath(const std::string& program, const std::string& firstFolder) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
    std::vector<std::string> folders;
    folders.push_back(firstFolder.empty() ? HostExecutableFolder() : firstFolder);
    const char* env = std::getenv("PATH");
    const std::string path = env ? std::string(env) : DefaultPath();
    size_t start = 0;
    // Splits at each colon and keeps empty pieces: "/a::/b" gives "/a", "" and "/b", and the loop
    // below drops the empty one.
    for (;;) {
        const size_t colon = path.find(':', start);
        folders.push_back(path.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    for (std::string folder : folders) {
        // Only absolute folders: an empty or relative entry would mean the current folder.
        if (folder.empty() || folder[0] != '/') continue;
        // "/usr/bin//" becomes "/usr/bin", while "/" keeps its one slash and is then taken as "",
        // which gives "/prog" and not "//prog".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::string candidate = (folder == "/" ? "" : folder) + "/" + program;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // A child this object still holds is ended and reaped first, so the assignment can block
        // for as long as Terminate does.
        Terminate();
        release();
        // The -1 values left in other make its destructor neither signal the child nor close the
        // descriptor that now belongs here.
        m_pid = std::exchange(other.m_pid, -1);
        m_pidfd = std::exchange(other.m_pidfd, -1);
        m_slot = std::exchange(other.m_slot, -1);
        m_exitCode = other.m_exitCode;
        m_signal = other.m_signal;
        m_stopped = other.m_stopped;
        m_killed = other.m_killed;
        m_killAtMs = other.m_killAtMs;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    Terminate();
    release();
}

void ChildProcess::release() {
    if (m_pidfd >= 0) close(m_pidfd);
    m_pidfd = -1;
    UnregisterChildProcess(m_slot);
    m_slot = -1;
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const ChildProcessOptions& options) {
    // A second Start ends the previous child before its state is reset, since m_pid is the only
    // way left to reach it.
    Terminate();
    release();
    m_exitCode = -1;
    m_signal = 0;
    m_stopped = m_killed = false;
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return false;
    }
    const std::string program = FindProgramInSearchPath(argv[0], options.firstFolder);
    if (program.empty()) {
        errno = ENOENT;
        return false;
    }
    // With another current folder, a relative path would be taken from there.
    const std::string path = program[0] == '/' ? program : CurrentFolder() + "/" + program;
    FileActions fa;
    if (!fa.ok || !fa.Bind(0, options.stdinFd, O_RDONLY) || !fa.Bind(1, options.stdoutFd, O_WRONLY) ||
        !fa.Bind(2, options.stderrFd, O_WRONLY) ||
        (!options.workingFolder.empty() &&
         posix_spawn_file_actions_addchdir_np(&fa.actions, options.workingFolder.c_str()) != 0)) {
        errno = ENOMEM;
        return false;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing of the host's beyond the three standard descriptors reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);
#endif
    SpawnAttributes attributes;
    if (!attributes.ok) {
        errno = ENOMEM;
        return false;
    }
    // The child sees argv[0] as the caller wrote it; only path carries the file that was found.
    std::vector<std::string> args(argv.begin(), argv.end());
    std::vector<std::string> env = ChildEnvironment(options.environment);
    std::vector<char*> argp = PointersOf(args), envp = PointersOf(env);
    pid_t pid = -1;
    // From the stop's check to the registration, no kill of the children can pass this one by.
    const std::unique_lock<std::mutex> starts = LockChildStarts();
    if (ChildProcessStopRequested()) {
        errno = ECANCELED;
        return false;
    }
    const int rc =
        posix_spawn(&pid, path.c_str(), &fa.actions, &attributes.attributes, argp.data(), envp.data());
    if (rc != 0) {
        // posix_spawn returns its error code and need not set errno, which callers of Start read.
        errno = rc;
        return false;
    }
    m_pid = pid;
    m_slot = RegisterChildProcess(pid);
    m_pidfd = OpenPidfd(pid);
    return true;
}

// Whether the child has ended, reaping it when it has; block: wait for it.
bool ChildProcess::ended(bool block) {
    if (m_pid <= 0) return true;
    siginfo_t info{};
    int r;
    // Looked at without reaping, so that the child leaves the register before its pid is free.
    while ((r = waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG))) < 0 &&
           errno == EINTR) {
    }
    if (r < 0) {
        // Reaped by someone else: its end is unknown.
        release();
        m_pid = -1;
        return true;
    }
    // With WNOHANG, waitid succeeds for a child that still runs and leaves si_pid at 0, so this
    // comparison tells running from ended.
    if (info.si_pid != m_pid) return false;
    UnregisterChildProcess(m_slot);
    m_slot = -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A stop ends whatever the child started too; the group's id stays taken while any of it is left.
    if (m_stopped) kill(-m_pid, SIGKILL);
    release();
    m_pid = -1;
    if (WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_signal = WTERMSIG(status);
        // The shell's convention: a child ended by SIGKILL (9) gives 137.
        m_exitCode = 128 + m_signal;
    }
    return true;
}

bool ChildProcess::WaitFor(int timeoutMs) {
    // A deadline of -1 stands for no limit, and the steady clock keeps changes of the system time
    // out of the wait.
    const long long deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    for (;;) {
        if (ended(false)) return true;
        const long long now = NowMs();
        if (!m_stopped && ChildProcessStopRequested()) {
            m_stopped = true;
            m_killAtMs = now + kChildStopGraceMs;
            kill(-m_pid, SIGTERM);
        }
        // Reached after a stop begun above or by Terminate. m_killed makes the SIGKILL go out
        // once; after that the loop only waits for the child's end.
        if (m_stopped && !m_killed && now >= m_killAtMs) {
            m_killed = true;
            kill(-m_pid, SIGKILL);
        }
        long long wait = deadline < 0 ? -1 : std::max(0LL, deadline - now);
        // The sleep must not outlast the grace period: with 500 ms left to the deadline and
        // SIGKILL due in 200, it is cut to 200.
        if (m_stopped && !m_killed) wait = wait < 0 ? m_killAtMs - now : std::min(wait, m_killAtMs - now);
        // Tested only after the signals have been dealt with, so even WaitFor(0), which does not
        // sleep, begins a requested stop or sends a SIGKILL that is due.
        if (deadline >= 0 && now >= deadline) return false;
        if (m_pidfd < 0) {
            // No descriptor to wait on: look again shortly.
            wait = wait < 0 ? 10 : std::min(wait, 10LL);
        }
        pollfd fds[2] = {{m_pidfd, POLLIN, 0}, {ChildProcessStopFd(), POLLIN, 0}};
        // Once the stop has begun, its descriptor stays readable: only the child's end counts.
        const nfds_t count = m_stopped || fds[1].fd < 0 ? 1 : 2;
        // poll ignores a negative descriptor, so without a pidfd this entry is idle and the call
        // serves as a sleep of at most 10 ms.
        if (m_pidfd < 0) fds[0].fd = -1;
        if (poll(fds, count, int(std::min<long long>(wait, INT_MAX))) < 0 && errno != EINTR)
            return ended(true);
    }
}

int ChildProcess::Wait() {
    // With no child left, this is the code stored by ended(), or -1 when nothing was started.
    if (m_pid <= 0) return m_exitCode;
    WaitFor(-1);
    return m_exitCode;
}

// Sends the SIGTERM itself and sets m_stopped, so WaitFor skips its own SIGTERM but still sends
// SIGKILL when m_killAtMs is reached. EndedByStop() is therefore true after this as well.
void ChildProcess::Terminate() {
    if (m_pid <= 0 || ended(false)) return;
    if (!m_stopped) {
        m_stopped = true;
        m_killAtMs = NowMs() + kChildStopGraceMs;
        kill(-m_pid, SIGTERM);
    }
    WaitFor(-1);
}

void ChildProcess::Detach() {
    // A child that has already ended is reaped by this very check and needs no thread.
    if (m_pid <= 0 || ended(false)) return;
    const pid_t pid = m_pid;
    release();
    m_pid = -1;
    // The thread gets the pid by value because the object may be gone before the child ends. Its
    // waitpid keeps the ended child from staying a zombie.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int RunChildProcess(const std::vector<std::string>& argv, const ChildProcessOptions& options) {
    ChildProcess child;
    if (!child.Start(argv, options)) return -1;
    return child.Wait();
}

std::vector<std::string> LastLines(const std::string& text, size_t count) {
    std::vector<std::string> lines;
    size_t end = text.size();
    // Walks back from the end of the text, each round taking what lies between the previous break
    // and end. For "a\r\nb \n" the pieces are "", "b ", "" and "a"; blank ones are not counted, so
    // a count of 2 gives "a", "b".
    while (end > 0 && lines.size() < count) {
        const size_t start = text.find_last_of("\r\n", end - 1);
        const size_t first = start == std::string::npos ? 0 : start + 1;
        const std::string line = text.substr(first, end - first);
        const size_t last = line.find_last_not_of(" \t");
        if (last != std::string::npos) lines.insert(lines.begin(), line.substr(0, last + 1));
        if (start == std::string::npos) break;
        end = start;
    }
    return lines;
}
