/*
 * Receives log entries, prints or files them, and keeps two things under one mutex: a bounded list
 * of error texts and the reason drawn from the latest wide error. Taking the texts empties the
 * list but leaves the reason in place.
 */
#include "library_log.h"

#include <utility>

#include <cstdlib>

#include "mfc/cstring.h"

namespace {
// Enough for the lines a failed conversion writes; older ones go.
constexpr size_t kKeptErrors = 32;
} // namespace

LibraryLog::LibraryLog(FILE* file) : m_file(file) {
    // With ORVANTIS_LOG set the library's log writes its entries itself.
    const char* own = std::getenv("ORVANTIS_LOG");
    m_echoErrors = !file && !(own && *own);
}

LibraryLog::~LibraryLog() {
    if (m_file) std::fclose(m_file);
}

void LibraryLog::Write(int level, const char* text, const char* file, int line) {
    std::lock_guard<std::mutex> g(m_lock);
    if (level >= 2) {
        if (m_errors.size() == kKeptErrors) m_errors.erase(m_errors.begin());
        m_errors.push_back(text ? text : "");
    }
    if (m_file) {
        std::fprintf(m_file, "%d %s (%s:%d)\n", level, text ? text : "", file ? file : "", line);
        std::fflush(m_file);
    } else if (m_echoErrors && level >= 2) {
        std::fprintf(stderr, "Orvantis %d %s (%s:%d)\n", level, text ? text : "", file ? file : "", line);
        std::fflush(stderr);
    }
}

void LibraryLog::WriteW(int level, const wchar_t* text, const char* file, int line) {
    const std::string narrow = CStringW(text).ToUtf8();
    // A wide entry is a failed step of the library's.
    if (level >= 2) {
        // This lock must end before Write is called, since Write takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> g(m_lock);
        m_reason = ReasonOfErrorEntry(narrow);
    }
    Write(level, narrow.c_str(), file, line);
}

std::vector<std::string> LibraryLog::TakeErrors() {
    std::lock_guard<std::mutex> g(m_lock);
    return std::exchange(m_errors, {});
}

std::string LibraryLog::LastReason() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_reason;
}

std::string ReasonOfErrorEntry(const std::string& text) {
    std::string reason;
    size_t start = 0;
    // An empty last line still gets its turn; start then becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (!part.empty() && part.back() == '\r') part.pop_back();
        // Both marks are required, so a message that merely starts with "In " is kept.
        const bool call = part.rfind("In ", 0) == 0 && part.find("::RenderPins: ") != std::string::npos;
        // "In COrvant_WMV::RenderPins: f()", "Disk full" and "HRESULT: 1" on three lines give
        // "Disk full".
        if (!part.empty() && !call && part.rfind("HRESULT: ", 0) != 0)
            reason += (reason.empty() ? "" : " ") + part;
        start = end + 1;
    }
    return reason;
}
