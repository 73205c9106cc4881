#include "win32/guid.h"

#include <cwchar>

std::wstring GuidToString(REFGUID g) {
    wchar_t buf[40];
    std::swprintf(buf, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

namespace {
int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
} // namespace

bool GuidFromString(const wchar_t* text, GUID* guid) {
    if (!text || !guid) return false;
    std::wstring s(text);
    if (s.size() == 38 && s.front() == L'{' && s.back() == L'}') s = s.substr(1, 36);
    if (s.size() != 36) return false;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != L'-') return false;
            ++i;
            continue;
        }
        int hi = hexValue(s[i]), lo = hexValue(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    guid->Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid->Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    guid->Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buf, int cchMax) {
    std::wstring s = GuidToString(guid);
    if (!buf || cchMax < int(s.size()) + 1) return 0;
    std::wmemcpy(buf, s.c_str(), s.size() + 1);
    return int(s.size()) + 1;
}
