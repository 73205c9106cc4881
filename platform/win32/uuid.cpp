/*
 * Makes UUIDs from random bytes and writes them as text in a buffer that the caller returns
 * through RpcStringFreeW.
 */
#include "win32/uuid.h"

#include <cwchar>
#include <sys/random.h>

RPC_STATUS UuidCreate(UUID* uuid) {
    if (!uuid) return RPC_S_UUID_NO_ADDRESS;
    uint8_t b[16];
    size_t got = 0;
    // A read may be short or interrupted by a signal; the loop then asks for the remaining bytes.
    while (got < sizeof b) {
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += size_t(n);
    }
    // The upper four bits are replaced: 0xAB becomes 0x4B.
    b[6] = uint8_t((b[6] & 0x0F) | 0x40); // version 4
    b[8] = uint8_t((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    uuid->Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    uuid->Data2 = uint16_t(b[4] << 8 | b[5]);
    uuid->Data3 = uint16_t(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        uuid->Data4[i] = b[8 + i];
    return RPC_S_OK;
}

RPC_STATUS UuidToStringW(const UUID* u, WCHAR** text) {
    if (!u || !text) return RPC_S_UUID_NO_ADDRESS;
    // 36 characters and the NUL.
    WCHAR* s = new WCHAR[37];
    std::swprintf(s, 37, L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", u->Data1, u->Data2, u->Data3,
                  u->Data4[0], u->Data4[1], u->Data4[2], u->Data4[3], u->Data4[4], u->Data4[5], u->Data4[6],
                  u->Data4[7]);
    *text = s;
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(WCHAR** text) {
    // Clearing the caller's pointer makes a second call with it harmless, since delete[] accepts
    // null.
    if (text) {
        delete[] * text;
        *text = nullptr;
    }
    return RPC_S_OK;
}
