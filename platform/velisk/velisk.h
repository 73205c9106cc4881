// Velisk, the log library: one log object per name, written to from any thread.
//
// The stand-in writes each entry as one line "<name> <level> <text> (<file>:<line>)" to the file
// named by $ORVANTIS_LOG (appended), or to standard error when that is "-". When it is unset,
// only errors (level 2 and above) go to standard error, so that a host's own output stays
// readable, and once a host has attached its own log they go only there. Wide texts are
// written as UTF-8; a text with line breaks stays one entry. Setting $ORVANTIS_LOG_FAIL to 1
// makes creation fail with E_ACCESSDENIED and no object, for tests of a missing log.
#pragma once
#include "win32/hresult.h"

// Not a COM interface: no reference counting, Release ends the object.
struct ILog {
    virtual void Release() = 0;
    // Attaches the host's own log: pExternal is an ILog of the host's, which receives every later
    // entry after this log has written it (Write or WriteW, as the entry came). NULL detaches.
    // Returns S_OK. The host's object must outlive the attachment.
    virtual LONG AttachExternalLog(void* pExternal) = 0;
    virtual void Write(int level, const char* text, const char* file, int line) = 0;
    virtual void WriteW(int level, const wchar_t* text, const char* file, int line) = 0;

  protected:
    ~ILog() = default;
};

// Creates the log object. *phr gets S_OK, or a failure code with a NULL result.
ILog* Velisk_Create(const char* name, int reserved1, int reserved2, int reserved3, HRESULT* phr);
