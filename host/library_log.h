// The host's own log, attached to the library's (QV_AttachExternalLog) for the whole run, and
// detached before it ends: every entry goes to the
// --log file when there is one; without it, errors go to standard error as the library's own
// log would put them there. It keeps the reason of the library's last failed step, for the
// host's message.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "velisk/velisk.h"

class LibraryLog final : public ILog {
  public:
    // file: the --log file (owned from here on), or NULL.
    explicit LibraryLog(FILE* file);
    ~LibraryLog();
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    void Release() override {}
    LONG AttachExternalLog(void*) override { return S_OK; }
    void Write(int level, const char* text, const char* file, int line) override;
    void WriteW(int level, const wchar_t* text, const char* file, int line) override;

    // What the library's last failed step said to its user, without the failed call's source
    // text and the HRESULT line (empty when it said nothing more).
    std::string LastReason() const;
    // The error texts written since the last call, oldest first (at most the last 32).
    std::vector<std::string> TakeErrors();

  private:
    FILE* m_file;
    bool m_echoErrors;
    mutable std::mutex m_lock;
    std::string m_reason;
    std::vector<std::string> m_errors;
};

// The user's part of an error entry of the library: its lines but the failed call
// ("In COrvant_WMV::RenderPins: ...") and "HRESULT: ...", joined by spaces.
std::string ReasonOfErrorEntry(const std::string& text);
