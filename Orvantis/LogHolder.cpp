/*
 * Creates the process log when the holder is built and releases it when the holder goes.
 */
#include "Orvantis/LogHolder.h"

#include "win32/messagebox.h"

ILog* g_pLog = nullptr;

CLogHolder::CLogHolder(const char* name, int reserved1, int reserved2, int reserved3) {
    g_pLog = Velisk_Create(name, reserved1, reserved2, reserved3, &m_hr);
    if (FAILED(m_hr)) ShowCreateFailure();
}

CLogHolder::~CLogHolder() {
    if (g_pLog) {
        ILog* log = g_pLog;
        // Cleared before the release, so that a write arriving meanwhile finds null and does
        // nothing.
        g_pLog = nullptr;
        log->Release();
    }
}

void CLogHolder::ShowCreateFailure() {
    MessageBoxW(nullptr, L"Unable to create log. Check your rights with your system administrator.",
                L"System error", MB_OK);
}
