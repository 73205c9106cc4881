/*
 * Opens streams by wide path, handing fopen the path as UTF-8, and gives getpid as the process id.
 */
#include "win32/wstdio.h"

#include <string>
#include <unistd.h>

#include "mfc/cstring.h"

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (!path || !mode) return nullptr;
    std::string narrowMode;
    for (const wchar_t* m = mode; *m; ++m) {
        // A mode character beyond ASCII yields null without calling fopen.
        if (*m > 0x7F) return nullptr;
        narrowMode.push_back(char(*m));
    }
    return std::fopen(CStringW(path).ToUtf8().c_str(), narrowMode.c_str());
}

DWORD GetCurrentProcessId() {
    return DWORD(getpid());
}
