#include "win32/pipeprocess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "mfc/cstring.h"
#include "win32/childstop.h"
#include "win32/commandline.h"
#include "win32/files.h"

namespace {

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

} // namespace

PipedProcess::~PipedProcess() {
    if (m_pipe >= 0) close(m_pipe);
}

BOOL PipedProcess::Start(LPCWSTR commandLine, LPCWSTR folder) {
    if (m_pid > 0 || !commandLine || !*commandLine) return FALSE;
    const std::vector<std::string> args = argumentsOf(commandLine);
    if (args.empty() || args[0].empty()) return FALSE;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return FALSE;
    ChildProcessOptions options;
    options.stdoutFd = fds[1];
    options.stderrFd = fds[1];
    if (folder && *folder) options.workingFolder = CStringW(folder).ToUtf8();
    const bool started = m_child.Start(args, options);
    const int err = errno;
    // The child has its own copy of the write end; without ours the pipe ends with the child's.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_pid = m_child.Pid();
    m_pipe = fds[0];
    return TRUE;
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
        // Nothing there yet: wait for output, for the child's end or for a stop, which the
        // caller's Wait then carries out.
        if (Wait(0) == WAIT_OBJECT_0 || ChildProcessStopRequested()) return TRUE;
        pollfd fds[3] = {
            {m_pipe, POLLIN, 0}, {m_child.EndFd(), POLLIN, 0}, {ChildProcessStopFd(), POLLIN, 0}};
        const bool endFd = fds[1].fd >= 0;
        if (poll(fds, 3, endFd ? -1 : 10) < 0 && errno != EINTR) return FALSE;
    }
}

DWORD PipedProcess::Wait(DWORD dwMilliseconds) {
    if (m_pid <= 0) return WAIT_FAILED;
    if (!m_ended) {
        if (!m_child.WaitFor(dwMilliseconds == INFINITE ? -1 : int(std::min<DWORD>(dwMilliseconds, INT_MAX))))
            return WAIT_TIMEOUT;
        m_ended = true;
        m_exitCode = DWORD(m_child.Wait());
    }
    return WAIT_OBJECT_0;
}

BOOL PipedProcess::GetExitCode(DWORD* pExitCode) const {
    if (!m_ended || !pExitCode) return FALSE;
    *pExitCode = m_exitCode;
    return TRUE;
}

void PipedProcess::Detach() {
    m_child.Detach();
    if (m_pipe >= 0) close(m_pipe);
    m_pipe = -1;
}
