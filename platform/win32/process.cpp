#include "win32/process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string HostExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, size_t(n));
    const size_t cut = exe.rfind('/');
    return cut == std::string::npos ? std::string() : exe.substr(0, cut);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string DefaultPath() {
    const size_t n = confstr(_CS_PATH, nullptr, 0);
    if (n == 0) return "/usr/bin:/bin";
    std::string path(n, '\0');
    confstr(_CS_PATH, path.data(), n);
    path.resize(n - 1);
    return path;
}

// The host's environment with the given entries replacing those of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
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

std::vector<char*> PointersOf(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words)
        p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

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
    for (;;) {
        const size_t colon = path.find(':', start);
        folders.push_back(path.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    for (std::string folder : folders) {
        // Only absolute folders: an empty or relative entry would mean the current folder.
        if (folder.empty() || folder[0] != '/') continue;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::string candidate = (folder == "/" ? "" : folder) + "/" + program;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(other.m_pid) {
    other.m_pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Wait();
        m_pid = other.m_pid;
        other.m_pid = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    Wait();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const ChildProcessOptions& options) {
    Wait();
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return false;
    }
    const std::string program = FindProgramInSearchPath(argv[0], options.firstFolder);
    if (program.empty()) {
        errno = ENOENT;
        return false;
    }
    FileActions fa;
    if (!fa.ok || !fa.Bind(0, options.stdinFd, O_RDONLY) || !fa.Bind(1, options.stdoutFd, O_WRONLY) ||
        !fa.Bind(2, options.stderrFd, O_WRONLY)) {
        errno = ENOMEM;
        return false;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing of the host's beyond the three standard descriptors reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);
#endif
    std::vector<std::string> args(argv.begin(), argv.end());
    std::vector<std::string> env = ChildEnvironment(options.environment);
    std::vector<char*> argp = PointersOf(args), envp = PointersOf(env);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &fa.actions, nullptr, argp.data(), envp.data());
    if (rc != 0) {
        errno = rc;
        return false;
    }
    m_pid = pid;
    return true;
}

int ChildProcess::Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    pid_t r;
    while ((r = waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int RunChildProcess(const std::vector<std::string>& argv, const ChildProcessOptions& options) {
    ChildProcess child;
    if (!child.Start(argv, options)) return -1;
    return child.Wait();
}

std::vector<std::string> LastLines(const std::string& text, size_t count) {
    std::vector<std::string> lines;
    size_t end = text.size();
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
