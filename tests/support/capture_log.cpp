/*
 * Records log calls in memory and swaps the recorder in for the process log or the platform's log.
 * Both write methods append to one list under one mutex, and readers get a copy of it, so entries
 * can be examined while other threads still write. The scoped objects put the previous log back
 * when destroyed, so nested ones must end in reverse order.
 */
#include "support/capture_log.h"

#include "Orvantis/LogHolder.h"
#include "velisk/platform_log.h"

void CaptureLog::Write(int level, const char* text, const char* file, int line) {
    std::wstring w;
    // Each byte becomes one wide character without decoding, so a two-byte UTF-8 letter gives two.
    // The unsigned cast stops sign extension: 0xE9 becomes 0x00E9.
    for (const char* p = text ? text : ""; *p; ++p)
        w.push_back(wchar_t(static_cast<unsigned char>(*p)));
    std::lock_guard<std::mutex> g(m_lock);
    m_entries.push_back({level, w, file ? file : "", line});
}

void CaptureLog::WriteW(int level, const wchar_t* text, const char* file, int line) {
    std::lock_guard<std::mutex> g(m_lock);
    m_entries.push_back({level, text ? text : L"", file ? file : "", line});
}

std::vector<LogEntry> CaptureLog::entries() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_entries;
}

void CaptureLog::clear() {
    std::lock_guard<std::mutex> g(m_lock);
    m_entries.clear();
}

ScopedCaptureLog::ScopedCaptureLog() : m_previous(g_pLog) {
    g_pLog = &log;
}
ScopedCaptureLog::~ScopedCaptureLog() {
    g_pLog = m_previous;
}

std::vector<LogEntry> ErrorEntries(const CaptureLog& log) {
    std::vector<LogEntry> errors;
    for (const LogEntry& e : log.entries())
        if (e.level == 2) errors.push_back(e);
    return errors;
}

// log is declared before m_previous, so it is already built when its address is handed over here.
ScopedPlatformLog::ScopedPlatformLog() : m_previous(Platform_SetLog(&log)) {}
ScopedPlatformLog::~ScopedPlatformLog() {
    Platform_SetLog(m_previous);
}

bool ScopedPlatformLog::Has(const std::wstring& text) const {
    for (const LogEntry& e : ErrorEntries(log))
        if (e.text.find(text) != std::wstring::npos) return true;
    return false;
}
