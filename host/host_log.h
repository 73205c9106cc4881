// The host's own log, attached to the library's: every entry goes to the --log file when there is
// one, else the errors go to standard error as the library's log writes them. The errors of the
// MPEG and DVD conversions are kept as well, so that the host's message can say what ffmpeg said.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "velisk/velisk.h"

class HostLog final : public ILog {
  public:
    // file: the --log file (kept open by the caller), or NULL.
    explicit HostLog(FILE* file);
    void Release() override {}
    LONG AttachExternalLog(void*) override { return S_OK; }
    void Write(int level, const char* text, const char* file, int line) override;
    void WriteW(int level, const wchar_t* text, const char* file, int line) override;

    // The error texts written since the last call, oldest first.
    std::vector<std::string> TakeErrors();

  private:
    FILE* m_file;
    // Without a file, whether the library's log writes everything itself (ORVANTIS_LOG set).
    bool m_libraryWrites;
    std::mutex m_lock;
    std::vector<std::string> m_errors;
};
