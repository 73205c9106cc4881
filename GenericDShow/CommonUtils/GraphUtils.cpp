/*
 * Finds filters by device name and connects filters by pin index or by trial. The manual functions
 * build on each other: ConnectFiltersManually picks the output pin and passes it to
 * ConnectManually, which picks the input pin and makes the connection. Both take their pins from
 * GetFilterPins, so an index counts pins of one direction. ConnectFilters walks the enumerators
 * itself and takes the first pair that the graph accepts.
 */
#include "GenericDShow/CommonUtils/GraphUtils.h"

#include <cwctype>

namespace Dsh {

namespace {

bool sameName(const wchar_t* a, const wchar_t* b, bool caseSensitive) {
    for (;; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (!caseSensitive) {
            x = wchar_t(std::towlower(wint_t(x)));
            y = wchar_t(std::towlower(wint_t(y)));
        }
        // A shorter name ends here too: "Cam" against "Cam2" compares the terminator with '2', so
        // neither pointer runs past its end.
        if (x != y) return false;
        if (!x) return true;
    }
}

// The friendly name of the device behind a moniker matches, as far as it can be read.
bool deviceNamed(IMoniker* moniker, const CStringW& name, bool caseSensitive) {
    CComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) ||
        !bag)
        return false;
    VARIANT value;
    // Initialised before the read, so that VariantClear is valid even when Read fails and leaves
    // the value empty.
    VariantInit(&value);
    // A NULL BSTR stands for the empty string, hence the L"" in its place.
    bool match = SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR &&
                 sameName(value.bstrVal ? value.bstrVal : L"", name, caseSensitive);
    VariantClear(&value);
    return match;
}

HRESULT connectPins(IGraphBuilder* pGraph, IPin* pOut, IPin* pIn, bool bDirect) {
    if (!pGraph) return E_POINTER;
    return bDirect ? pGraph->ConnectDirect(pOut, pIn, nullptr) : pGraph->Connect(pOut, pIn);
}

bool validIndex(const PinList& pins, int n) {
    // With two pins, 0 and 1 pass while -1 and 2 are refused.
    return n >= 0 && size_t(n) < pins.size();
}

} // namespace

bool FindFilterByFriendlyName(GUID category, CStringW name, IBaseFilter** ppFilter, bool bCaseSensitive) {
    if (!ppFilter) return false;
    CComPtr<IEnumMoniker> monikers;
    {
        CComPtr<ICreateDevEnum> devices;
        if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                    reinterpret_cast<void**>(&devices))) ||
            !devices)
            return false;
        // An empty category answers S_FALSE without an enumerator.
        if (devices->CreateClassEnumerator(category, &monikers, 0) != S_OK || !monikers) return false;
    }
    for (;;) {
        CComPtr<IMoniker> moniker;
        // The moniker is declared inside the loop, so each pass starts with an empty pointer and
        // the previous device is released.
        if (monikers->Next(1, &moniker, nullptr) != S_OK || !moniker) return false;
        if (!deviceNamed(moniker, name, bCaseSensitive)) continue;
        // The first device of that name is the one; a device that cannot be created is no find.
        HRESULT hr =
            moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(ppFilter));
        return SUCCEEDED(hr) && *ppFilter;
    }
}

HRESULT GetFilterPins(IBaseFilter* pFilter, PIN_DIRECTION dir, PinList& pins) {
    if (!pFilter) return E_FAIL;
    CComPtr<IEnumPins> walk;
    if (pFilter->EnumPins(&walk) != S_OK || !walk) return E_FAIL;
    // Cleared after the enumerator is in hand, which is why a failure above leaves the caller's
    // list as it was.
    pins.clear();
    for (;;) {
        CComPtr<IPin> pin;
        if (walk->Next(1, &pin, nullptr) != S_OK || !pin) break;
        PIN_INFO info = {};
        if (FAILED(pin->QueryPinInfo(&info))) break;
        // QueryPinInfo adds a reference to the owning filter. Without this release every pin
        // looked at would keep the filter alive.
        if (info.pFilter) info.pFilter->Release();
        if (info.dir == dir) pins.push_back(pin);
    }
    return S_OK;
}

HRESULT ConnectManually(IGraphBuilder* pGraph, IPin* pOut, IBaseFilter* pDest, int nInput, bool bDirect) {
    PinList inputs;
    if (FAILED(GetFilterPins(pDest, PINDIR_INPUT, inputs))) return E_FAIL;
    // Also catches a filter without input pins, for which even index 0 is out of range.
    if (!validIndex(inputs, nInput)) return E_INVALIDARG;
    return connectPins(pGraph, pOut, inputs[nInput], bDirect);
}

HRESULT ConnectFiltersManually(IGraphBuilder* pGraph, IBaseFilter* pSrc, int nOutput, IBaseFilter* pDest,
                               int nInput, bool bDirect) {
    PinList outputs;
    if (FAILED(GetFilterPins(pSrc, PINDIR_OUTPUT, outputs))) return E_FAIL;
    if (!validIndex(outputs, nOutput)) return E_INVALIDARG;
    return ConnectManually(pGraph, outputs[nOutput], pDest, nInput, bDirect);
}

HRESULT ConnectFilters(IGraphBuilder* pGraph, IBaseFilter* pSrc, IBaseFilter* pDest) {
    if (!pGraph || !pSrc || !pDest) return E_UNEXPECTED;
    CComPtr<IEnumPins> ups, downs;
    if (FAILED(pSrc->EnumPins(&ups)) || !ups || FAILED(pDest->EnumPins(&downs)) || !downs)
        return E_UNEXPECTED;
    for (;;) {
        CComPtr<IPin> out;
        // Running out of output pins is how the search fails; the inner loop merely moves on to
        // the next output.
        if (ups->Next(1, &out, nullptr) != S_OK || !out) return E_UNEXPECTED;
        PIN_DIRECTION dir;
        if (FAILED(out->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
        // Rewinds the input pins for this output; otherwise the second output would find the
        // enumerator already at its end.
        downs->Reset();
        for (;;) {
            CComPtr<IPin> in;
            if (downs->Next(1, &in, nullptr) != S_OK || !in) break;
            if (FAILED(in->QueryDirection(&dir)) || dir != PINDIR_INPUT) continue;
            // A refused pair is no error: the failure is dropped and the next input pin is tried.
            if (SUCCEEDED(pGraph->Connect(out, in))) return S_OK;
        }
    }
}

} // namespace Dsh
