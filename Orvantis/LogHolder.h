// The process log: the log holder that owns the log object, and the one pointer every part of
// the library writes through.
#pragma once
#include "velisk/velisk.h"

// Set once while the library loads, before any export can be called; NULL when the log could not
// be created, in which case every write below does nothing.
extern ILog* g_pLog;

class CLogHolder {
  public:
    // Creates the log through Velisk_Create and publishes it in g_pLog, whatever the result says;
    // a failed creation shows the failure box once and loading goes on.
    CLogHolder(const char* name, int reserved1, int reserved2, int reserved3);
    virtual ~CLogHolder();
    virtual void ShowCreateFailure();

    HRESULT CreateResult() const { return m_hr; }

  private:
    HRESULT m_hr = S_OK;
};

inline void LogWrite(int level, const char* text, const char* file, int line) {
    if (g_pLog) g_pLog->Write(level, text, file, line);
}

// Each source file that logs defines ORV_LOG_SOURCE as its name relative to the project,
// e.g. ".\\Filters\\FlvWriter.cpp".
#define ORV_TRACE(text) LogWrite(0, text, ORV_LOG_SOURCE, __LINE__)
#define ORV_ERROR(text) LogWrite(2, text, ORV_LOG_SOURCE, __LINE__)
