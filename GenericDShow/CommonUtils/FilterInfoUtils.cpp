/*
 * Queries filters and the registry for descriptive data and frees media-type records. The property
 * page functions work through ISpecifyPropertyPages, and the module lookup reads the registry
 * without creating the object. DestroyMediaType builds on ReleaseMediaType, so the two differ in
 * whether the record itself is freed.
 */
#include "GenericDShow/CommonUtils/FilterInfoUtils.h"

#include <cwchar>

#include "com/propertypages.h"
#include "win32/registry.h"

namespace Dsh {

bool HasPropertyPages(IUnknown* pUnk) {
    if (!pUnk) return false;
    CComPtr<ISpecifyPropertyPages> pages;
    return SUCCEEDED(pUnk->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages))) &&
           pages;
}

HRESULT ShowPropertyPages(IBaseFilter* pFilter, HWND hwndOwner) {
    if (!pFilter) return E_NOINTERFACE;
    CComPtr<IBaseFilter> filter = pFilter; // held while the frame is open
    CComPtr<ISpecifyPropertyPages> pages;
    HRESULT hr = filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages));
    if (FAILED(hr)) return hr;
    FILTER_INFO info = {};
    hr = filter->QueryFilterInfo(&info);
    if (FAILED(hr)) return hr;
    CComPtr<IFilterGraph> graph;
    // QueryFilterInfo hands out a counted graph pointer; Attach takes over that reference without
    // adding another.
    graph.Attach(info.pGraph); // released on every path below; a filter in no graph has none
    CAUUID clsids = {};
    hr = pages->GetPages(&clsids);
    if (FAILED(hr)) return hr;
    IUnknown* object = filter;
    OleCreatePropertyFrame(hwndOwner, 0, 0, info.achName, 1, &object, clsids.cElems, clsids.pElems, 0, 0,
                           nullptr);
    // GetPages allocated this array and the caller owns it. It can go now because the modal frame
    // has returned.
    CoTaskMemFree(clsids.pElems);
    return hr;
}

void GetClsidModulePath(REFCLSID clsid, LPWSTR pszPath) {
    if (!pszPath) return;
    WCHAR text[64];
    // The braced text of a GUID takes 39 characters with its terminator, so 64 are enough; 0 would
    // mean it did not fit.
    if (!StringFromGUID2(clsid, text, 64)) return;
    WCHAR key[128];
    std::swprintf(key, 128, L"Software\\Classes\\CLSID\\%ls\\InprocServer32", text);
    HKEY hk = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hk) != ERROR_SUCCESS) return;
    WCHAR value[MAX_PATH];
    // The size goes in as the buffer's bytes and comes back as the bytes of the value. A longer
    // value makes the query fail and ends in "<Unknown>".
    DWORD type = REG_NONE, size = sizeof value;
    LONG rc = RegQueryValueExW(hk, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(hk);
    // Only a complete, terminated text fits the caller's MAX_PATH characters.
    size_t chars = size / sizeof(WCHAR);
    const bool isText = type == REG_SZ || type == REG_EXPAND_SZ;
    // Registry text need not be stored with a terminator, so one is looked for within the
    // characters read before wcscpy relies on it.
    if (rc == ERROR_SUCCESS && isText && chars > 0 && std::wmemchr(value, L'\0', chars)) {
        std::wcscpy(pszPath, value);
        return;
    }
    std::wcscpy(pszPath, L"<Unknown>");
}

void ReleaseMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.cbFormat != 0) {
        CoTaskMemFree(mt.pbFormat);
        // Size and pointer are cleared together, so a second call on the same record frees nothing
        // twice.
        mt.cbFormat = 0;
        mt.pbFormat = nullptr;
    }
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DestroyMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return;
    ReleaseMediaType(*pmt);
    CoTaskMemFree(pmt);
}

} // namespace Dsh
