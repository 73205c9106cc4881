#include "GenericDShow/CommonUtils/ProcessRunner.h"
#include "win32/events.h"
#include "win32/messages.h"

namespace Dsh {

DWORD WaitWithMessageLoop(HANDLE hHandle, BOOL bDispatchAll) {
    DWORD result = WaitForSingleObject(hHandle, 1);
    while (result == WAIT_TIMEOUT) {
        // Sleeps until a message comes or the handle is signalled, so that a quiet queue never
        // keeps the wait from seeing the handle.
        DWORD woken = MsgWaitForMultipleObjects(1, &hHandle, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) return woken;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (bDispatchAll) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            } else if (msg.message == WM_PAINT) {
                DispatchMessageW(&msg);
            }
        }
        result = WaitForSingleObject(hHandle, 1);
    }
    return result;
}

} // namespace Dsh
