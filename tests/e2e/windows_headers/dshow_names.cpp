// What a Windows program finds in <dshow.h> alone: ISpecifyPropertyPages and its CAUUID,
// IVideoFrameStep, and the names of HRESULTs.
#include <dshow.h>

#include <cwchar>

#include "names.h"

const char* CheckPropertyPages(IUnknown* object, REFCLSID page) {
    ISpecifyPropertyPages* pages = nullptr;
    if (FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages))))
        return "ISpecifyPropertyPages";
    CAUUID list = {0, nullptr};
    HRESULT hr = pages->GetPages(&list);
    pages->Release();
    const bool named = SUCCEEDED(hr) && list.cElems == 1 && IsEqualGUID(list.pElems[0], page);
    CoTaskMemFree(list.pElems);
    return named ? nullptr : "ISpecifyPropertyPages::GetPages";
}

const char* CheckFrameStep(IUnknown* graph) {
    IVideoFrameStep* step = nullptr;
    if (FAILED(graph->QueryInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&step))))
        return "IVideoFrameStep";
    const HRESULT one = step->CanStep(0, nullptr);
    step->Release();
    return one == S_OK ? nullptr : "IVideoFrameStep::CanStep";
}

const char* CheckErrorNames() {
    struct Case {
        HRESULT hr;
        const wchar_t* name;
    } const cases[] = {
        {E_FAIL, L"E_FAIL"},
        {E_UNEXPECTED, L"E_UNEXPECTED"},
        {VFW_E_NOT_CONNECTED, L"VFW_E_NOT_CONNECTED"},
        {static_cast<HRESULT>(0x8123ABCD), L"Unknown"},
    };
    for (const Case& c : cases)
        if (std::wcscmp(DXGetErrorString9W(c.hr), c.name) != 0) return "DXGetErrorString9W";
    return nullptr;
}
