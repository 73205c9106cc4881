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
    uint32_t h = 1;
    if (text)
        for (const wchar_t* p = text; *p; ++p)
            h = h * 263u + uint32_t(uint16_t(*p));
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
