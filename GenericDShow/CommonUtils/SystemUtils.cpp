#include "GenericDShow/CommonUtils/SystemUtils.h"

#include <cstring>

#include "GenericDShow/CommonUtils/AppFolderOf.h"
#include "win32/uuid.h"

namespace Dsh {

void CreateGuid(GUID* pGuid, CStringW* pStr) {
    UUID uuid;
    UuidCreate(&uuid);
    if (pGuid) *pGuid = uuid;
    if (pStr) {
        WCHAR* text = nullptr;
        UuidToStringW(&uuid, &text);
        *pStr = text;
        RpcStringFreeW(&text);
    }
}

bool FileExists(LPCWSTR path, WIN32_FIND_DATAW* pData) {
    WIN32_FIND_DATAW data;
    std::memset(&data, 0, sizeof data);
    HANDLE h = FindFirstFileW(path, &data);
    bool found = h != INVALID_HANDLE_VALUE;
    if (found) FindClose(h);
    if (pData) *pData = data;
    return found;
}

CStringW GetAppFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return AppFolderOf(path);
}

} // namespace Dsh
