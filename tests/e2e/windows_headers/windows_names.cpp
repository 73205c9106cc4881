// What a Windows program finds in <windows.h> alone: COM's structured storage and persistence,
// monikers and the running object table, and the registry.
#include <windows.h>

#include <cwchar>

#include "names.h"

// Writes the state of one object into a stream of a new compound file, then opens the file again
// and loads the state into a second object. Both halves must use the same stream name. The result
// is null or a literal naming the step that failed, so the caller frees nothing.
const char* CheckStorageRoundTrip(const wchar_t* path, IUnknown* saved, IUnknown* loaded) {
    IStorage* storage = nullptr;
    // In transacted mode the changes reach the file only with Commit; releasing the storage
    // without it would discard them.
    if (FAILED(StgCreateDocfile(path, STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                0, &storage)))
        return "StgCreateDocfile";
    IStream* stream = nullptr;
    HRESULT hr = storage->CreateStream(L"ActiveMovieGraph", STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE,
                                       0, 0, &stream);
    IPersistStream* persist = nullptr;
    if (SUCCEEDED(hr)) hr = saved->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
    // The releases run after a failure too, so each pointer is tested: it is null if its step was
    // never reached.
    if (persist) persist->Release();
    if (stream) stream->Release();
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    // This closes the file, which was opened for exclusive use; StgOpenStorage below could not
    // open it otherwise.
    storage->Release();
    if (FAILED(hr)) return "saving through IPersistStream into an IStream";

    if (StgIsStorageFile(path) != S_OK) return "StgIsStorageFile";
    storage = nullptr;
    if (FAILED(StgOpenStorage(path, nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                              &storage)))
        return "StgOpenStorage";
    // The old pointer was released above. Starting from null keeps the cleanup below from
    // releasing it a second time if this half fails early.
    stream = nullptr;
    hr = storage->OpenStream(L"ActiveMovieGraph", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    persist = nullptr;
    if (SUCCEEDED(hr)) hr = loaded->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (SUCCEEDED(hr)) hr = persist->Load(stream);
    if (persist) persist->Release();
    if (stream) stream->Release();
    storage->Release();
    return SUCCEEDED(hr) ? nullptr : "loading through IPersistStream from the IStorage's stream";
}

// Registers the object under an item moniker, expects it to be found running, then revokes it and
// expects it to be gone.
const char* CheckRunningObjectTable(IUnknown* object) {
    IRunningObjectTable* rot = nullptr;
    if (FAILED(GetRunningObjectTable(0, &rot))) return "GetRunningObjectTable";
    IMoniker* moniker = nullptr;
    // The chain below stops at the first failure but still falls through to the releases, which an
    // early return would skip.
    const char* failure = nullptr;
    // Register fills this in, and Revoke needs it to end the registration. Until then the table
    // holds a strong reference to the object.
    DWORD cookie = 0;
    if (FAILED(CreateItemMoniker(L"!", L"FilterGraph 00000001 pid 00000002", &moniker)))
        failure = "CreateItemMoniker";
    else if (FAILED(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object, moniker, &cookie)))
        failure = "IRunningObjectTable::Register";
    else if (rot->IsRunning(moniker) != S_OK)
        failure = "IRunningObjectTable::IsRunning";
    else if (FAILED(rot->Revoke(cookie)) || rot->IsRunning(moniker) != S_FALSE)
        failure = "IRunningObjectTable::Revoke";
    if (moniker) moniker->Release();
    rot->Release();
    return failure;
}

const char* CheckRegistry(REFCLSID registeredClass) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The key has to be new: one that already exists opens successfully but reports another
    // disposition, and the check fails.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvantis\\HeaderCheck", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS ||
        disposition != REG_CREATED_NEW_KEY)
        return "RegCreateKeyExW";
    const DWORD written = 42;
    // size goes in as the room in the buffer and comes back as the number of bytes stored.
    DWORD read = 0, type = REG_NONE, size = sizeof read;
    LONG rc =
        RegSetValueExW(key, L"Answer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), sizeof written);
    if (rc == ERROR_SUCCESS)
        rc = RegQueryValueExW(key, L"Answer", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
    // Closing before the results are judged covers success and failure alike.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || read != written)
        return "RegSetValueExW and RegQueryValueExW";
    // Deletion is proved by opening the key again, which has to fail with exactly this error and
    // not just with any.
    if (RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Orvantis\\HeaderCheck") != ERROR_SUCCESS ||
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvantis\\HeaderCheck", 0, KEY_READ, &key) !=
            ERROR_FILE_NOT_FOUND)
        return "RegDeleteKeyW";

    // A registered class names the module that serves it.
    WCHAR clsid[40] = {};
    // The count includes the terminating null: 32 hex digits, 4 hyphens and 2 braces make 38
    // characters, plus 1 is 39.
    if (StringFromGUID2(registeredClass, clsid, 40) != 39) return "StringFromGUID2";
    WCHAR path[300] = {};
    std::swprintf(path, 300, L"Software\\Classes\\CLSID\\%ls\\InprocServer32", clsid);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "RegOpenKeyExW";
    WCHAR module[MAX_PATH] = {};
    // The query above left size at 4, the length of a DWORD, so it is set again. It counts bytes,
    // not characters.
    size = sizeof module;
    // A null value name reads the default value of the key, which holds the module's path.
    rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(module), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ || !std::wcsstr(module, L"liborvantis-platform"))
        return "the module of a registered class";
    return nullptr;
}
