/*
 * Receives log entries, keeps the latest error texts for the host to collect, and passes entries
 * on to a file or standard error. Wide entries are converted and take the same path, and one mutex
 * covers both the kept texts and the printing.
 */
#include "host_log.h"

#include <cstdlib>
#include <utility>

#include "mfc/cstring.h"

namespace {
// Enough for the lines a failed conversion writes; older ones go.
constexpr size_t kKeptErrors = 32;
} // namespace

HostLog::HostLog(FILE* file) : m_file(file) {
    const char* setting = std::getenv("ORVANTIS_LOG");
    m_libraryWrites = setting && *setting;
}

void HostLog::Write(int level, const char* text, const char* file, int line) {
    std::lock_guard<std::mutex> g(m_lock);
    if (level >= 2) {
        if (m_errors.size() == kKeptErrors) m_errors.erase(m_errors.begin());
        m_errors.push_back(text ? text : "");
    }
    if (m_file) {
        std::fprintf(m_file, "%d %s (%s:%d)\n", level, text ? text : "", file ? file : "", line);
        std::fflush(m_file);
    } else if (level >= 2 && !m_libraryWrites) {
        std::fprintf(stderr, "Orvantis %d %s (%s:%d)\n", level, text ? text : "", file ? file : "", line);
        std::fflush(stderr);
    }
}

void HostLog::WriteW(int level, const wchar_t* text, const char* file, int line) {
    // Takes no lock itself: Write locks m_lock, which is not recursive.
    Write(level, CStringW(text).ToUtf8().c_str(), file, line);
}

std::vector<std::string> HostLog::TakeErrors() {
    std::lock_guard<std::mutex> g(m_lock);
    // Hands the texts over and leaves the list empty in one step under the lock.
    return std::exchange(m_errors, {});
}
