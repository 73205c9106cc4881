#include "signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "win32/childstop.h"

namespace {
// What the handler may touch: lock-free atomics and the pipe's write end.
std::atomic<int> g_count{0};
std::atomic<int> g_first{0};
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The signals that stop an export: Ctrl-C, a request to end, and the terminal going away.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals that would kill the host half-way through a file; with a handler that does nothing the
// call that caused them fails instead (EPIPE on a closed standard error, EFBIG past the size
// limit), and the writer reports that as an error. A handler, unlike SIG_IGN, is not passed on to
// the programs the library starts.
constexpr int kFailureSignals[] = {SIGPIPE, SIGXFSZ};
struct sigaction g_previousStop[std::size(kStopSignals)], g_previousFailure[std::size(kFailureSignals)];

void onFailureSignal(int) {}

void onSignal(int sig) {
    const int saved = errno;
    const int n = g_count.fetch_add(1) + 1;
    if (n == 1) g_first.store(sig);
    const unsigned char b = (unsigned char)sig;
    const int fd = g_writeEnd.load();
    if (fd >= 0) (void)!write(fd, &b, 1);
    // Should the watcher itself be stuck, a third signal still ends the process.
    if (n >= 3 || fd < 0) _exit(128 + sig);
    errno = saved;
}
} // namespace

StopSignals::StopSignals() {
    if (pipe2(m_pipe, O_CLOEXEC) != 0) return;
    g_count.store(0);
    g_first.store(0);
    g_writeEnd.store(m_pipe[1]);
    m_watcher = std::thread([this] { watch(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &sa, &g_previousStop[i]);
    sa.sa_handler = onFailureSignal;
    for (size_t i = 0; i < std::size(kFailureSignals); ++i)
        sigaction(kFailureSignals[i], &sa, &g_previousFailure[i]);
}

StopSignals::~StopSignals() {
    if (m_pipe[1] < 0) return;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &g_previousStop[i], nullptr);
    for (size_t i = 0; i < std::size(kFailureSignals); ++i)
        sigaction(kFailureSignals[i], &g_previousFailure[i], nullptr);
    const unsigned char stop = 0;
    (void)!write(m_pipe[1], &stop, 1);
    m_watcher.join();
    g_writeEnd.store(-1);
    close(m_pipe[0]);
    close(m_pipe[1]);
}

int StopSignals::Received() const {
    return g_first.load();
}

void StopSignals::OnSecond(std::function<void()> cleanUp) {
    std::lock_guard<std::mutex> g(m_lock);
    m_cleanUp = std::move(cleanUp);
}

void StopSignals::OnFirst(std::function<void()> note) {
    std::lock_guard<std::mutex> g(m_lock);
    m_note = std::move(note);
}

void StopSignals::watch() {
    int seen = 0;
    for (;;) {
        unsigned char b = 0;
        const ssize_t r = read(m_pipe[0], &b, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || b == 0) return;
        if (++seen < 2) {
            // The event loop sees Received(); a program the library runs meanwhile is stopped.
            RequestChildProcessStop();
            std::lock_guard<std::mutex> g(m_lock);
            if (m_note) m_note();
            continue;
        }
        // Nothing the library started outlives the host, nor writes while the files go.
        KillChildProcesses();
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_cleanUp) m_cleanUp();
        }
        _exit(ExitStatus(b));
    }
}
