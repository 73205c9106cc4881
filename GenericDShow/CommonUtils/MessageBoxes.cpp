/*
 * Formats exceptions as text and shows them in message boxes without holding up the caller. The
 * text functions can be used alone; the Show functions pass their result to ShowMessageBoxAsync,
 * which starts a thread for each box. A heap-allocated request carries text and style to that
 * thread and belongs to it once the thread exists. Logging a list goes entry by entry through
 * LogDshException.
 */
#include "GenericDShow/CommonUtils/MessageBoxes.h"

#include <new>

#include "dxerr/dxerr.h"
#include "mfc/cstring.h"
#include "win32/messagebox.h"
#include "win32/threads.h"

namespace Dsh {

namespace {

const wchar_t kCaption[] = L"DshHelper";
const UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND;     // 0x10010
const UINT kWarningBox = MB_ICONWARNING | MB_SETFOREGROUND; // 0x10030

// One pending box, handed from the caller's thread to the box's own thread, which frees it.
struct MessageBoxRequest {
    CStringW text;
    UINT type;
};

DWORD WINAPI MessageBoxThreadProc(LPVOID param) {
    auto* request = static_cast<MessageBoxRequest*>(param);
    // Blocks this thread until the box is closed, so the request with its text must live until
    // then.
    MessageBoxW(nullptr, request->text, kCaption, request->type);
    delete request;
    return 0;
}

// The exception's source file as wide text.
CStringW fileOf(const Exception::Generic& e) {
    return CStringW::FromUtf8(e.m_strFile);
}

} // namespace

void ShowMessageBoxAsync(const wchar_t* text, UINT type) {
    // The text is copied into the request, so the caller's buffer may go as soon as this function
    // returns. NULL gives an empty box.
    auto* request = new (std::nothrow) MessageBoxRequest{CStringW(text ? text : L""), type};
    if (!request) return;
    HANDLE thread = CreateThread(nullptr, 0, MessageBoxThreadProc, request, 0, nullptr);
    if (!thread) {
        delete request; // no thread took it
        return;
    }
    // Gives up the handle, not the thread, which runs on until its box is closed.
    CloseHandle(thread);
}

CStringW DshExceptionText(const Exception::Generic& e) {
    CStringW text;
    // The code appears in both signed and hexadecimal form: E_FAIL reads -2147467259(0x80004005).
    text.Format(L"DirectShow error: %ls\nin '%ls'\nat %i line\nHRESULT code = %i(0x%08X):\n\"%ls\"",
                e.m_strMessage.c_str(), fileOf(e).c_str(), e.m_nLine, int(e.m_hr), unsigned(e.m_hr),
                DXGetErrorString9W(e.m_hr));
    return text;
}

CStringW NonCriticalErrorsText(const ExceptionArray& errors) {
    CStringW text = L"Reporting about non-critical error(s) and warning(s):\n";
    int number = 0;
    for (const Exception::Generic& e : errors) {
        // Incremented before use, so the entries are numbered from 1.
        text.AppendFormat(L"%i): <%ls>\nin '%ls'\nat %i line\nHRESULT code = %i(0x%08X)", ++number,
                          e.m_strMessage.c_str(), fileOf(e).c_str(), e.m_nLine, int(e.m_hr),
                          unsigned(e.m_hr));
        text += L"\n------------------------------------------------------\n";
    }
    return text;
}

void ShowDshException(const Exception::Generic& e) {
    ShowMessageBoxAsync(DshExceptionText(e), kErrorBox);
}

void ShowNonCriticalErrors(const ExceptionArray& errors) {
    // Without this check an empty list would still bring up a box holding just the heading.
    if (errors.empty()) return;
    ShowMessageBoxAsync(NonCriticalErrorsText(errors), kWarningBox);
}

} // namespace Dsh

void LogDshExceptions(ILog* pLog, const Dsh::ExceptionArray& errors) {
    for (const Dsh::Exception::Generic& e : errors)
        LogDshException(pLog, e);
}
