#include "GenericDShow/CommonUtils/StringUtils.h"

#include <cstdarg>
#include <cwchar>

#include "mfc/resources.h"
#include "win32/strtable.h"
#include "win32/uuid.h"

namespace Dsh {

CStringW FormatString(const wchar_t* format, ...) {
    CStringW text;
    if (!format) return text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

uint32_t HashString(const wchar_t* text) {
    // The hash is over 16-bit characters: a character beyond them counts as its UTF-16 pair, so
    // a text hashes as it does where wide characters are 16 bits.
    uint32_t h = 1;
    if (text)
        for (const wchar_t* p = text; *p; ++p) {
            const uint32_t ch = uint32_t(*p);
            if (ch > 0xFFFFu && ch <= 0x10FFFFu) {
                h = h * 263u + (0xD800u + ((ch - 0x10000u) >> 10));
                h = h * 263u + (0xDC00u + ((ch - 0x10000u) & 0x3FFu));
            } else {
                h = h * 263u + uint32_t(uint16_t(ch));
            }
        }
    return h;
}

CStringW LoadResString(UINT id) {
    // The table's own copy, read in place: any length fits.
    LPCWSTR text = nullptr;
    int n = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) return CStringW();
    return CStringW(text, n);
}

void GuidToString(const GUID* pGuid, CStringW& str) {
    if (!pGuid) return;
    WCHAR* text = nullptr;
    if (UuidToStringW(pGuid, &text) != RPC_S_OK || !text) return;
    str = text;
    RpcStringFreeW(&text);
}

} // namespace Dsh
