/*
 * Holds a stop request in two forms, an atomic flag that is cheap to test and an eventfd that poll
 * can watch, next to a fixed table of child process ids. Requesting sets both forms and clearing
 * resets both. The kill raises the request before it walks the table, with child starts locked out
 * meanwhile.
 */
#include "win32/childstop.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stopRequested{false};

// A handful of children run at a time.
constexpr int kSlots = 64;
std::atomic<pid_t> g_children[kSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free);

int StopEvent() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

} // namespace

void RequestChildProcessStop() {
    g_stopRequested.store(true);
    const uint64_t one = 1;
    if (const int fd = StopEvent(); fd >= 0) (void)!write(fd, &one, sizeof one);
}

bool ChildProcessStopRequested() {
    return g_stopRequested.load();
}

void ClearChildProcessStop() {
    g_stopRequested.store(false);
    uint64_t count = 0;
    // One read sets the counter back to 0, however many requests have added to it.
    if (const int fd = StopEvent(); fd >= 0) (void)!read(fd, &count, sizeof count);
}

int ChildProcessStopFd() {
    return StopEvent();
}

std::unique_lock<std::mutex> LockChildStarts() {
    static std::mutex starts;
    return std::unique_lock<std::mutex>(starts);
}

void KillChildProcesses() {
    const std::unique_lock<std::mutex> starts = LockChildStarts();
    RequestChildProcessStop();
    // Free slots hold 0, and kill with 0 would signal the caller's own process group.
    for (std::atomic<pid_t>& child : g_children)
        if (const pid_t pid = child.load(); pid > 0) kill(-pid, SIGKILL);
}

int RegisterChildProcess(pid_t pid) {
    for (int i = 0; i < kSlots; ++i) {
        pid_t empty = 0;
        if (g_children[i].compare_exchange_strong(empty, pid)) return i;
    }
    return -1;
}

void UnregisterChildProcess(int slot) {
    if (slot >= 0 && slot < kSlots) g_children[slot].store(0);
}
