#include "win32/messagebox.h"

#include <atomic>
#include <cstdio>

#include "mfc/cstring.h"

namespace {
std::atomic<MessageBoxHook> g_hook{nullptr};
}

void SetMessageBoxHook(MessageBoxHook hook) {
    g_hook.store(hook);
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::fprintf(stderr, "[%s] %s\n", CStringW(caption ? caption : L"Error").ToUtf8().c_str(),
                 CStringW(text).ToUtf8().c_str());
    if (MessageBoxHook hook = g_hook.load()) hook(text ? text : L"", caption ? caption : L"", type);
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}
