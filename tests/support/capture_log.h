// A log object that keeps every entry, for tests of what the library writes.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "Orvantis/LogHolder.h"
#include "velisk/velisk.h"

struct LogEntry {
    int level;
    std::wstring text;
    std::string file;
    int line;
};

class CaptureLog : public ILog {
  public:
    void Release() override {}
    LONG AttachExternalLog(void*) override { return S_OK; }
    void Write(int level, const char* text, const char* file, int line) override;
    void WriteW(int level, const wchar_t* text, const char* file, int line) override;
    std::vector<LogEntry> entries() const;
    void clear();

  private:
    mutable std::mutex m_lock;
    std::vector<LogEntry> m_entries;
};

// The level-2 entries (errors) of the log, in order.
std::vector<LogEntry> ErrorEntries(const CaptureLog& log);

// Installs a CaptureLog as the process log for the life of the object.
class ScopedCaptureLog {
  public:
    ScopedCaptureLog();
    ~ScopedCaptureLog();
    CaptureLog log;

  private:
    ILog* m_previous;
};

// Installs a CaptureLog as the platform's log (that of the system filters and the outside
// libraries' stand-ins) for the life of the object.
class ScopedPlatformLog {
  public:
    ScopedPlatformLog();
    ~ScopedPlatformLog();
    CaptureLog log;
    // Whether an error entry holds text.
    bool Has(const std::wstring& text) const;

  private:
    ILog* m_previous;
};
