#include "GenericDShow/CommonUtils/PinUtils.h"

#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "dshow/mediatype.h"

namespace Dsh {

HRESULT CountPinsByDirection(IBaseFilter* pFilter, ULONG* pnInputs, ULONG* pnOutputs) {
    if (!pFilter || !pnInputs || !pnOutputs) return E_POINTER;
    *pnInputs = *pnOutputs = 0;
    CComPtr<IEnumPins> pins;
    HRESULT hr = pFilter->EnumPins(&pins);
    if (FAILED(hr)) return hr;
    if (!pins) return E_FAIL;
    pins->Reset();
    for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK && pin; pin.Release()) {
        PIN_DIRECTION dir;
        hr = pin->QueryDirection(&dir);
        if (SUCCEEDED(hr) && dir == PINDIR_INPUT)
            ++*pnInputs;
        else
            ++*pnOutputs;
    }
    return hr;
}

HRESULT CountPins(IBaseFilter* pFilter, ULONG* pnPins) {
    if (!pFilter || !pnPins) return E_POINTER;
    *pnPins = 0;
    CComPtr<IEnumPins> pins;
    HRESULT hr = pFilter->EnumPins(&pins);
    if (FAILED(hr)) return hr;
    if (!pins) return E_FAIL;
    pins->Reset();
    for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK && pin; pin.Release())
        ++*pnPins;
    return hr;
}

HRESULT GetNthPin(IBaseFilter* pFilter, PIN_DIRECTION dir, int n, IPin** ppPin) {
    if (!ppPin) return E_POINTER;
    *ppPin = nullptr;
    if (!pFilter) return E_POINTER;
    CComPtr<IEnumPins> pins;
    HRESULT hr = pFilter->EnumPins(&pins);
    if (FAILED(hr)) return hr;
    if (!pins) return E_FAIL;
    for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK && pin; pin.Release()) {
        PIN_DIRECTION d;
        if (FAILED(pin->QueryDirection(&d)) || d != dir) continue;
        if (n-- == 0) {
            *ppPin = pin.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

namespace {
// The pin without the caller's reference: the filter's own keeps it alive.
IPin* borrowedPin(IBaseFilter* pFilter, PIN_DIRECTION dir, int n) {
    IPin* pin = nullptr;
    if (FAILED(GetNthPin(pFilter, dir, n, &pin)) || !pin) return nullptr;
    pin->Release();
    return pin;
}
} // namespace

IPin* GetNthInputPin(IBaseFilter* pFilter, int n) {
    return borrowedPin(pFilter, PINDIR_INPUT, n);
}

IPin* GetNthOutputPin(IBaseFilter* pFilter, int n) {
    return borrowedPin(pFilter, PINDIR_OUTPUT, n);
}

HRESULT ConnectManuallyToPin(IGraphBuilder* pGraph, IBaseFilter* pSrc, UINT nOutput, IPin* pIn,
                             bool bDirect) {
    PinList outputs;
    if (FAILED(GetFilterPins(pSrc, PINDIR_OUTPUT, outputs))) return E_FAIL;
    if (nOutput >= outputs.size()) return E_INVALIDARG;
    if (!pGraph) return E_POINTER;
    return bDirect ? pGraph->ConnectDirect(outputs[nOutput], pIn, nullptr)
                   : pGraph->Connect(outputs[nOutput], pIn);
}

HRESULT RenderFirstOutputPin(IGraphBuilder* pGraph, IBaseFilter* pFilter) {
    if (!pGraph || !pFilter) return E_UNEXPECTED;
    CComPtr<IEnumPins> pins;
    if (FAILED(pFilter->EnumPins(&pins)) || !pins) return E_UNEXPECTED;
    pins->Reset();
    for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK && pin; pin.Release()) {
        PIN_DIRECTION dir;
        if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
        try {
            if (SUCCEEDED(pGraph->Render(pin))) return S_OK;
        } catch (...) {
            // A filter that throws inside the render is passed over like one that refuses.
        }
    }
    return E_UNEXPECTED;
}

namespace {
// The major type of the first media type the pin offers matches.
bool firstTypeIs(IPin* pin, const GUID& majortype) {
    CComPtr<IEnumMediaTypes> types;
    if (FAILED(pin->EnumMediaTypes(&types)) || !types) return false;
    AM_MEDIA_TYPE* mt = nullptr;
    if (types->Next(1, &mt, nullptr) != S_OK || !mt) return false;
    bool match = mt->majortype == majortype;
    DeleteMediaType(mt);
    return match;
}
} // namespace

HRESULT FindUpstreamPinByType(IPin* pStart, GUID majortype, int n, IPin** ppPin) {
    if (!ppPin) return E_POINTER;
    *ppPin = nullptr;
    CComPtr<IPin> current = pStart;
    while (current) {
        PIN_INFO info = {};
        if (FAILED(current->QueryPinInfo(&info)) || !info.pFilter) return E_FAIL;
        CComPtr<IBaseFilter> filter;
        filter.Attach(info.pFilter);
        current.Release();
        CComPtr<IEnumPins> pins;
        if (FAILED(filter->EnumPins(&pins)) || !pins) return E_FAIL;
        for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK && pin; pin.Release()) {
            PIN_DIRECTION dir;
            if (FAILED(pin->QueryDirection(&dir))) continue;
            if (dir == PINDIR_INPUT) {
                // The last input pin decides where the walk goes on; an unconnected one ends it.
                CComPtr<IPin> peer;
                if (FAILED(pin->ConnectedTo(&peer))) peer.Release();
                current = peer;
            } else if (firstTypeIs(pin, majortype) && n-- == 0) {
                *ppPin = pin.Detach();
                return S_OK;
            }
        }
    }
    return E_FAIL;
}

HRESULT LocateRenderer(IGraphBuilder* pGraph, const GUID* pMajorType, IBaseFilter** ppFilter) {
    if (!pGraph) return E_NOINTERFACE;
    if (!pMajorType) return E_POINTER;
    if (ppFilter) *ppFilter = nullptr;
    CComPtr<IEnumFilters> filters;
    HRESULT hr = pGraph->EnumFilters(&filters);
    if (FAILED(hr)) return hr;
    if (!filters) return E_FAIL;
    filters->Reset();
    for (CComPtr<IBaseFilter> filter; filters->Next(1, &filter, nullptr) == S_OK && filter;
         filter.Release()) {
        ULONG inputs = 0, outputs = 0;
        hr = CountPinsByDirection(filter, &inputs, &outputs);
        if (FAILED(hr)) return hr;
        if (inputs != 1 || outputs != 0) continue;
        CComPtr<IPin> in;
        hr = GetNthPin(filter, PINDIR_INPUT, 0, &in);
        if (FAILED(hr)) return hr;
        AM_MEDIA_TYPE mt = {};
        hr = in->ConnectionMediaType(&mt);
        if (FAILED(hr)) return hr;
        bool match = mt.majortype == *pMajorType;
        FreeMediaType(mt);
        if (match) {
            // Without an out filter the renderer found cannot be handed over.
            if (!ppFilter) return E_POINTER;
            *ppFilter = filter.Detach();
            return hr;
        }
    }
    return hr;
}

HRESULT LocateAudioRenderer(IGraphBuilder* pGraph, IBaseFilter** ppFilter) {
    return LocateRenderer(pGraph, &MEDIATYPE_Audio, ppFilter);
}

HRESULT LocateVideoRenderer(IGraphBuilder* pGraph, IBaseFilter** ppFilter) {
    return LocateRenderer(pGraph, &MEDIATYPE_Video, ppFilter);
}

} // namespace Dsh
