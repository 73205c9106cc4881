/*
 * Carries out a filter's state changes, clock, naming and graph membership, and hands its pins out
 * through an enumerator. Stop, Pause and Run take m_pLock, ask the derived class for pins, call
 * the connected ones and write m_State last, so a pin that checks IsStopped during those calls
 * still sees the state being left. JoinFilterGraph supplies the sink that NotifyEvent later uses.
 * CEnumPins reads the pin list live through the filter, which it keeps alive.
 */
#include "dshow/basefilter.h"

#include <cwchar>

#include "com/combase.h"
#include "dshow/basepin.h"

namespace {
// Copies at most cap - 1 characters and terminates the result, so cap must be at least 1; a null
// src gives an empty string. With cap 4, "video" becomes "vid": the loop ends at n = 3 because 3 +
// 1 is not below 4.
void copyName(WCHAR* dst, size_t cap, LPCWSTR src) {
    size_t n = 0;
    if (src)
        while (n + 1 < cap && src[n]) {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = 0;
}
} // namespace

CBaseFilter::CBaseFilter(LPCWSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid)
    : CUnknown(pName, pUnk), m_clsid(clsid), m_pLock(pLock) {
    copyName(m_objectName, MAX_FILTER_NAME, pName);
}

// The HRESULT argument is never written, so a caller that tests it afterwards sees its own initial
// value.
CBaseFilter::CBaseFilter(LPCWSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT*)
    : CBaseFilter(pName, pUnk, pLock, clsid) {}

CBaseFilter::~CBaseFilter() {
    delete[] m_pName;
    // The clock is the only interface held with a reference; m_pGraph and m_pSink are borrowed and
    // must not be released here.
    if (m_pClock) m_pClock->Release();
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* pClsID) {
    if (!pClsID) return E_POINTER;
    *pClsID = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop() {
    CAutoLock lock(m_pLock);
    HRESULT hr = S_OK;
    if (m_State != State_Stopped) {
        int n = GetPinCount();
        for (int i = 0; i < n; ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin) break;
            if (pin->IsConnected()) {
                HRESULT hrPin = pin->Inactive();
                // A failing pin does not end the loop, so the pins after it still get Inactive. If
                // pins 0 and 2 fail, pin 0's code is returned.
                if (FAILED(hrPin) && SUCCEEDED(hr)) hr = hrPin;
            }
        }
    }
    m_State = State_Stopped;
    return hr;
}

HRESULT CBaseFilter::Pause() {
    CAutoLock lock(m_pLock);
    // Going from running to paused only changes m_State; no pin is called.
    if (m_State == State_Stopped) {
        int n = GetPinCount();
        for (int i = 0; i < n; ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin) break;
            if (pin->IsConnected()) {
                HRESULT hr = pin->Active();
                // Returning here leaves the state stopped, so the next Pause calls Active again
                // even on pins where it already succeeded.
                if (FAILED(hr)) return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME tStart) {
    CAutoLock lock(m_pLock);
    m_tStart = tStart;
    if (m_State == State_Stopped) {
        // Pause is virtual, so a derived filter's own start-up work runs on this path too. It
        // locks m_pLock a second time on the same thread, which the lock has to allow.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    // Run on a running filter only records the new m_tStart; the pins are not told.
    if (m_State != State_Running) {
        int n = GetPinCount();
        for (int i = 0; i < n; ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin) break;
            if (pin->IsConnected()) {
                HRESULT hr = pin->Run(tStart);
                if (FAILED(hr)) return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored and no lock is taken: a call made during a transition returns the old
// state at once.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* State) {
    if (!State) return E_POINTER;
    *State = m_State;
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* pClock) {
    CAutoLock lock(m_pLock);
    // AddRef comes before Release so that setting the same clock again cannot drop its last
    // reference in between.
    if (pClock) pClock->AddRef();
    if (m_pClock) m_pClock->Release();
    m_pClock = pClock;
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** pClock) {
    if (!pClock) return E_POINTER;
    CAutoLock lock(m_pLock);
    *pClock = m_pClock;
    if (m_pClock) m_pClock->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::StreamTime(REFERENCE_TIME&) {
    return VFW_E_NO_CLOCK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    auto* e = new (std::nothrow) CEnumPins(this, nullptr);
    if (!e) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    // The caller's reference is the one taken by this query.
    return e->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(ppEnum));
}

HRESULT CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
    if (!Id || !ppPin) return E_POINTER;
    CAutoLock lock(m_pLock);
    int n = GetPinCount();
    for (int i = 0; i < n; ++i) {
        CBasePin* pin = GetPin(i);
        if (pin && std::wcscmp(pin->Name(), Id) == 0)
            return GetInterface(static_cast<IPin*>(pin), reinterpret_cast<void**>(ppPin));
    }
    *ppPin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
    if (!pInfo) return E_POINTER;
    CAutoLock lock(m_pLock);
    copyName(pInfo->achName, MAX_FILTER_NAME, m_pName);
    pInfo->pGraph = m_pGraph;
    if (m_pGraph) m_pGraph->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
    CAutoLock lock(m_pLock);
    m_pGraph = pGraph;
    // Cleared first, so that leaving the graph, or joining one without IMediaEventSink, makes
    // NotifyEvent return E_NOTIMPL.
    m_pSink = nullptr;
    if (pGraph) {
        // The graph owns the filter: a reference back to it would keep both alive.
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
            m_pSink = sink;
            sink->Release();
        }
    }
    delete[] m_pName;
    m_pName = nullptr;
    if (pName) {
        size_t n = std::wcslen(pName);
        m_pName = new WCHAR[n + 1];
        std::wmemcpy(m_pName, pName, n + 1);
    }
    return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR*) {
    return E_NOTIMPL;
}

HRESULT CBaseFilter::NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) {
    IMediaEventSink* sink = m_pSink;
    if (!sink) return E_NOTIMPL;
    // The cast selects the IBaseFilter part of the object, whose address can differ from this
    // under multiple inheritance.
    if (EventCode == EC_COMPLETE) EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(EventCode, EventParam1, EventParam2);
}

// --- CEnumPins ------------------------------------------------------------------------------

CEnumPins::CEnumPins(CBaseFilter* pFilter, CEnumPins* pEnumPins)
    : CUnknown(L"CEnumPins", nullptr), m_pFilter(pFilter) {
    m_pFilter->AddRef();
    if (pEnumPins) m_Position = pEnumPins->m_Position.load();
}

CEnumPins::~CEnumPins() {
    m_pFilter->Release();
}

HRESULT CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IEnumPins) return GetInterface(static_cast<IEnumPins*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) {
    if (!ppPins) return E_POINTER;
    // Without pcFetched a caller could not tell how many entries of a longer array were filled.
    if (!pcFetched && cPins != 1) return E_INVALIDARG;
    ULONG n = 0;
    while (n < cPins) {
        int pos = m_Position;
        // The count is read again on each turn, so pins added at the end are still found. With 3
        // pins and position 2, Next(2) stores one pin and returns S_FALSE.
        if (pos >= m_pFilter->GetPinCount()) break;
        CBasePin* pin = m_pFilter->GetPin(pos);
        m_Position = pos + 1;
        if (!pin) break;
        ppPins[n] = pin;
        pin->AddRef();
        ++n;
    }
    if (pcFetched) *pcFetched = n;
    return n == cPins ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG cPins) {
    // With 3 pins and position 1, two are left: Skip(2) returns S_OK, while Skip(3) moves to the
    // end and returns S_FALSE.
    int left = m_pFilter->GetPinCount() - m_Position;
    if (int(cPins) > left) {
        m_Position = m_pFilter->GetPinCount();
        return S_FALSE;
    }
    m_Position += int(cPins);
    return S_OK;
}

HRESULT CEnumPins::Reset() {
    m_Position = 0;
    return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    auto* e = new (std::nothrow) CEnumPins(m_pFilter, this);
    if (!e) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return e->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(ppEnum));
}
