/*
 * Keeps written keys in one process-wide map behind a mutex and works out the class answers on
 * demand. A handle holds nothing but a lower-case full path: open and create build it from a
 * handle and a subkey, and set and query look it up afresh. lookup tries written keys first, then
 * a few fixed parents, then the class registry, and copies the values out so that its callers can
 * read them without the lock. Writing to an answered key first stores a copy of the answer in the
 * map.
 */
#include "win32/registry.h"

#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "com/combase.h"
#include "win32/guid.h"

struct HKEY__ {
    std::wstring path;
};

namespace {

struct Value {
    DWORD type;
    std::vector<BYTE> data;
};
typedef std::map<std::wstring, Value> Values;

struct Store {
    std::mutex lock;
    std::map<std::wstring, Values> keys; // written by the program, by lower-case full path
};
Store& store() {
    static Store s;
    return s;
}

const std::wstring kClasses = L"hklm\\software\\classes\\";

std::wstring lower(std::wstring s) {
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

// The full lower-case path of a key, or empty for an unknown handle.
std::wstring rootPath(HKEY h) {
    if (h == HKEY_LOCAL_MACHINE) return L"hklm";
    if (h == HKEY_CURRENT_USER) return L"hkcu";
    // The same path as Software\Classes under HKEY_LOCAL_MACHINE, so keys reached either way share
    // one map entry.
    if (h == HKEY_CLASSES_ROOT) return L"hklm\\software\\classes";
    if (!h) return L"";
    return h->path;
}

// These handles are plain numbers, not pointers to an HKEY__, and must be neither dereferenced nor
// deleted.
bool predefined(HKEY h) {
    return h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER || h == HKEY_CLASSES_ROOT;
}

std::wstring join(HKEY h, LPCWSTR sub) {
    std::wstring path = rootPath(h);
    if (path.empty()) return path;
    std::wstring rest = sub ? lower(sub) : L"";
    // Only outer backslashes are trimmed: "\A\B\" has become "a\b" by the end, and a subkey of
    // nothing but backslashes names the key itself.
    size_t b = rest.find_first_not_of(L'\\'), e = rest.find_last_not_of(L'\\');
    rest = b == std::wstring::npos ? L"" : rest.substr(b, e - b + 1);
    return rest.empty() ? path : path + L"\\" + rest;
}

Value textValue(const std::wstring& s) {
    Value v{REG_SZ, {}};
    // The size is in bytes and includes the NUL: "Both" takes 5 * sizeof(wchar_t), 20 bytes with a
    // 4-byte wchar_t.
    v.data.resize((s.size() + 1) * sizeof(wchar_t));
    std::memcpy(v.data.data(), s.c_str(), v.data.size());
    return v;
}

// The values of a class key answered from the class registry; false when the path names none.
bool classKey(const std::wstring& path, Values* values) {
    // The 6 is the length of "clsid\", so rest starts at the class's GUID.
    if (path.compare(0, kClasses.size() + 6, kClasses + L"clsid\\") != 0) return false;
    std::wstring rest = path.substr(kClasses.size() + 6);
    std::wstring server;
    size_t slash = rest.find(L'\\');
    if (slash != std::wstring::npos) {
        server = rest.substr(slash + 1);
        rest.resize(slash);
    }
    GUID clsid;
    if (!GuidFromString(rest.c_str(), &clsid)) return false;
    std::wstring module;
    if (!Platform_ClassModulePath(clsid, &module)) return false;
    values->clear();
    // The class's own key exists but has no values; of the keys below it, only inprocserver32 is
    // answered.
    if (server.empty()) return true;
    if (server != L"inprocserver32") return false;
    (*values)[L""] = textValue(module);
    (*values)[L"threadingmodel"] = textValue(L"Both");
    return true;
}

// The key's values, written or answered; false when there is no such key.
bool lookup(const std::wstring& path, Values* values) {
    {
        std::lock_guard<std::mutex> g(store().lock);
        auto it = store().keys.find(path);
        if (it != store().keys.end()) {
            *values = it->second;
            return true;
        }
        // A written key below this one makes it exist too.
        auto below = store().keys.lower_bound(path + L"\\");
        // lower_bound gives the first key not less than the path with its backslash, so for
        // "hkcu\a" a written "hkcu\a\b" counts and "hkcu\ab" does not.
        if (below != store().keys.end() && below->first.compare(0, path.size() + 1, path + L"\\") == 0) {
            values->clear();
            return true;
        }
    }
    if (path == L"hklm" || path == L"hkcu" || path == L"hklm\\software" ||
        path == L"hklm\\software\\classes" || path == L"hklm\\software\\classes\\clsid") {
        values->clear();
        return true;
    }
    return classKey(path, values);
}

// Each handle is an allocation of its own, owned by the caller until RegCloseKey, even when
// several name the same path.
LONG handOut(const std::wstring& path, PHKEY phk) {
    auto* k = new (std::nothrow) HKEY__{path};
    if (!k) return ERROR_NOT_ENOUGH_MEMORY;
    *phk = k;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::wstring path = join(hKey, lpSubKey);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    Values values;
    if (!lookup(path, &values)) return ERROR_FILE_NOT_FOUND;
    return handOut(path, phkResult);
}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, void*, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::wstring path = join(hKey, lpSubKey);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    Values values;
    bool existed = lookup(path, &values);
    {
        std::lock_guard<std::mutex> g(store().lock);
        // emplace leaves a written key as it is. For a class key it stores the answered values,
        // and lookup returns that copy from then on.
        store().keys.emplace(path, values);
    }
    if (lpdwDisposition) *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return handOut(path, phkResult);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::wstring path = rootPath(hKey);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    Values values;
    // lookup locks the same non-recursive mutex, so it must be finished before the lock is taken
    // below.
    if (!lookup(path, &values)) return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> g(store().lock);
    Values& key = store().keys.emplace(path, values).first->second;
    key[lpValueName ? lower(lpValueName) : L""] = Value{dwType, std::vector<BYTE>(lpData, lpData + cbData)};
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::wstring path = rootPath(hKey);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    Values values;
    if (!lookup(path, &values)) return ERROR_BADKEY;
    // Value names are stored in lower case, with "" for the default value, so the name asked for
    // is folded the same way.
    auto it = values.find(lpValueName ? lower(lpValueName) : L"");
    if (it == values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    if (lpType) *lpType = v.type;
    DWORD size = DWORD(v.data.size());
    if (!lpData) {
        if (lpcbData) *lpcbData = size;
        return ERROR_SUCCESS;
    }
    // On entry *lpcbData is the buffer's size, on return the value's. The type has been reported
    // by now, even when the buffer is too small.
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, v.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    std::wstring path = join(hKey, lpSubKey);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(store().lock);
    // Only a written key can be erased. For a class key that was written over, this brings the
    // class registry's answer back; one that was only answered gives ERROR_FILE_NOT_FOUND.
    return store().keys.erase(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY hKey) {
    if (!hKey) return ERROR_INVALID_HANDLE;
    if (!predefined(hKey)) delete hKey;
    return ERROR_SUCCESS;
}
