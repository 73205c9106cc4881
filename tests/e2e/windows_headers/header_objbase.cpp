// <objbase.h> alone: COM's start-up, creation and task memory, GUID texts, UUIDs, the structured
// storage, persistence in a stream, monikers and the running object table.
#include <objbase.h>

HRESULT UsesObjbase(LPCOLESTR path, IUnknown* object) {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IUnknown* created = nullptr;
    hr = CoCreateInstance(GUID_NULL, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&created));
    void* memory = CoTaskMemAlloc(16);
    CoTaskMemFree(memory);
    WCHAR text[39];
    StringFromGUID2(IID_IPersistStream, text, 39);
    UUID uuid;
    UuidCreate(&uuid);
    IStorage* storage = nullptr;
    if (StgIsStorageFile(path) == S_OK)
        hr = StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage);
    else
        hr = StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
    IStream* stream = nullptr;
    IPersistStream* persist = nullptr;
    if (storage) storage->CreateStream(L"S", STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (object && object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)) == S_OK) {
        CLSID clsid;
        persist->GetClassID(&clsid);
        persist->Save(stream, TRUE);
        persist->Release();
    }
    IRunningObjectTable* rot = nullptr;
    IMoniker* moniker = nullptr;
    DWORD cookie = 0;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot)) && SUCCEEDED(CreateItemMoniker(L"!", L"item", &moniker)))
        rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object, moniker, &cookie);
    CoUninitialize();
    return IsEqualGUID(uuid, GUID_NULL) ? E_FAIL : hr;
}
