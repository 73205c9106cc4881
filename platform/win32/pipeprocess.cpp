#include "win32/pipeprocess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "mfc/cstring.h"
#include "win32/commandline.h"
#include "win32/files.h"
#include "win32/process.h"

extern char** environ;

namespace {

std::string currentFolder() {
    std::string cwd(4096, '\0');
    if (!getcwd(cwd.data(), cwd.size())) return {};
    cwd.resize(std::strlen(cwd.c_str()));
    return cwd;
}

// The file to run for the program argument; empty when there is none.
std::string locate(const std::string& program) {
    if (program.empty()) return {};
    // A path is taken from the caller's current folder even though the child starts in another
    // one; a bare name is looked for in the host executable's folder, then the absolute folders
    // of PATH.
    if (program.find('/') != std::string::npos && program[0] != '/')
        return FindProgramInSearchPath(currentFolder() + "/" + program);
    return FindProgramInSearchPath(program);
}

std::vector<std::string> argumentsOf(LPCWSTR commandLine) {
    std::vector<std::string> args;
    int n = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &n);
    if (!argv) return args;
    for (int i = 0; i < n; ++i)
        args.push_back(CStringW(argv[i]).ToUtf8());
    LocalFree(argv);
    return args;
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

DWORD exitCodeOf(int status) {
    if (WIFEXITED(status)) return DWORD(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return DWORD(128 + WTERMSIG(status));
    return DWORD(-1);
}

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

} // namespace

PipedProcess::~PipedProcess() {
    if (m_pipe >= 0) close(m_pipe);
    if (m_pidfd >= 0) close(m_pidfd);
    if (m_pid > 0 && !m_ended && !reap(false)) {
        pid_t pid = m_pid;
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
}

BOOL PipedProcess::Start(LPCWSTR commandLine, LPCWSTR folder) {
    if (m_pid > 0 || !commandLine || !*commandLine) return FALSE;
    std::vector<std::string> args = argumentsOf(commandLine);
    if (args.empty()) return FALSE;
    std::string program = locate(args[0]);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string cwd = folder && *folder ? CStringW(folder).ToUtf8() : std::string();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return FALSE;
    FileActions fa;
    posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa.actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa.actions, fds[1], 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa.actions, cwd.c_str());

    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int err = posix_spawn(&pid, program.c_str(), &fa.actions, nullptr, argv.data(), environ);
    // The child has its own copy of the write end; without ours the pipe ends with the child's.
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_pipe = fds[0];
    m_pidfd = openPidfd(pid);
    return TRUE;
}

bool PipedProcess::reap(bool block) {
    if (m_ended) return true;
    if (m_pid <= 0) return false;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != m_pid) return false;
    m_exitCode = exitCodeOf(status);
    m_ended = true;
    return true;
}

BOOL PipedProcess::Read(void* buffer, DWORD size, DWORD* pRead) {
    if (pRead) *pRead = 0;
    if (m_pipe < 0 || !buffer || !pRead) return FALSE;
    for (;;) {
        ssize_t n = read(m_pipe, buffer, size);
        if (n >= 0) { // data, or the end of the pipe
            *pRead = DWORD(n);
            return TRUE;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return FALSE;
        // Nothing there yet: wait for output or for the child's end, whichever comes first.
        if (m_ended || reap(false)) return TRUE;
        pollfd fds[2] = {{m_pipe, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
        int r = poll(fds, m_pidfd >= 0 ? 2 : 1, m_pidfd >= 0 ? -1 : 10);
        if (r < 0 && errno != EINTR) return FALSE;
        if (m_pidfd >= 0 && (fds[1].revents & POLLIN) && !(fds[0].revents & (POLLIN | POLLHUP))) {
            reap(true);
            return TRUE;
        }
    }
}

DWORD PipedProcess::Wait(DWORD dwMilliseconds) {
    if (m_pid <= 0) return WAIT_FAILED;
    if (m_ended || reap(false)) return WAIT_OBJECT_0;
    if (m_pidfd >= 0) {
        pollfd fd{m_pidfd, POLLIN, 0};
        int r;
        do {
            r = poll(&fd, 1, dwMilliseconds == INFINITE ? -1 : int(dwMilliseconds));
        } while (r < 0 && errno == EINTR);
        if (r > 0 && reap(true)) return WAIT_OBJECT_0;
        return WAIT_TIMEOUT;
    }
    if (dwMilliseconds == INFINITE) return reap(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (reap(false)) return WAIT_OBJECT_0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reap(false) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL PipedProcess::GetExitCode(DWORD* pExitCode) const {
    if (!m_ended || !pExitCode) return FALSE;
    *pExitCode = m_exitCode;
    return TRUE;
}
