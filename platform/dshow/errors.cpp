/*
 * Builds the text once as a wide string, the symbolic name followed by the value in hex, and
 * copies it into the caller's wide or narrow buffer, cut to fit.
 */
#include "dshow/errors.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "dxerr/dxerr.h"

namespace {
std::wstring ErrorText(HRESULT hr) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08X", static_cast<unsigned>(hr));
    return std::wstring(DXGetErrorString9W(hr)) + L" (" + code + L")";
}

template <typename Char> DWORD CopyText(const std::wstring& text, Char* buffer, DWORD maxLen) {
    if (!buffer || maxLen == 0) return 0;
    DWORD n = 0;
    // One place stays free for the zero: with maxLen 4, three characters are copied and buffer[3]
    // ends them.
    for (; n + 1 < maxLen && n < text.size(); ++n)
        buffer[n] = static_cast<Char>(text[n]);
    buffer[n] = 0;
    return n;
}
} // namespace

// The names are ASCII, so the narrow form is a plain narrowing of each character.
DWORD AMGetErrorTextW(HRESULT hr, WCHAR* buffer, DWORD maxLen) {
    return CopyText(ErrorText(hr), buffer, maxLen);
}
DWORD AMGetErrorTextA(HRESULT hr, char* buffer, DWORD maxLen) {
    return CopyText(ErrorText(hr), buffer, maxLen);
}
