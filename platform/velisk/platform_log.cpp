/*
 * Sends entries to one process-wide log, or errors to standard error while none is set. A single
 * mutex guards the pointer and every write made through it.
 */
#include "velisk/platform_log.h"

#include <cstdio>
#include <mutex>
#include <system_error>

#include "velisk/velisk.h"

namespace {
// Held while an entry is written, so that a log object cannot end under a writer.
std::mutex g_lock;
ILog* g_log = nullptr;
} // namespace

void Platform_Log(int level, const std::string& text, const char* file, int line) {
    std::lock_guard<std::mutex> g(g_lock);
    if (g_log) {
        // The lock is not recursive, so a log's Write must not call back into these functions.
        g_log->Write(level, text.c_str(), file, line);
    } else if (level >= 2) {
        std::fprintf(stderr, "%s (%s:%d)\n", text.c_str(), file ? file : "", line);
        std::fflush(stderr);
    }
}

ILog* Platform_SetLog(ILog* log) {
    std::lock_guard<std::mutex> g(g_lock);
    ILog* previous = g_log;
    g_log = log;
    return previous;
}

void Platform_AdoptLog(ILog* log) {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_log) g_log = log;
}

void Platform_DropLog(ILog* log) {
    std::lock_guard<std::mutex> g(g_lock);
    // Ending a log that was never adopted leaves the current one in place.
    if (g_log == log) g_log = nullptr;
}

std::string Platform_ErrnoText(int err) {
    return std::generic_category().message(err);
}
