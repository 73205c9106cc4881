// <atlbase.h> alone: ATL's smart pointers over the COM interfaces of <windows.h>.
#include <atlbase.h>

HRESULT UsesAtlbase(IUnknown* object, LPCOLESTR path) {
    CComQIPtr<IPersistStream> persist(object);
    CComPtr<IStorage> storage;
    HRESULT hr = StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
    CComPtr<IStream> stream;
    if (SUCCEEDED(hr))
        hr = storage->CreateStream(L"S", STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (SUCCEEDED(hr) && persist) hr = persist->Save(stream, TRUE);
    CComPtr<IUnknown> same(object);
    return same.IsEqualObject(object) ? hr : E_FAIL;
}
