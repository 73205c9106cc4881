/*
 * Negotiates connections between two pins and enumerates the media types a pin proposes. Connect
 * finds candidate types through AgreeMediaType and TryMediaTypes and passes each to
 * AttemptConnection, which calls ReceiveConnection on the other pin. On success each side holds a
 * reference to the other in m_Connected, and each drops it in its own Disconnect. The connection
 * is changed under m_pLock, and derived pins take part through the virtual Check, Set, Complete
 * and Break steps. CEnumMediaTypes wraps GetMediaType, both for outside callers and for the
 * negotiation itself.
 */
#include "dshow/basepin.h"

#include <cstring>
#include <cwchar>

#include "com/comptr.h"

namespace {
// Refused types are the normal outcome of a try; any other failure says more about why a
// connection failed.
bool isTypeRefusal(HRESULT hr) {
    return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED ||
           hr == VFW_E_NO_ACCEPTABLE_TYPES;
}
} // namespace

CBasePin::CBasePin(LPCWSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT*, LPCWSTR pName,
                   PIN_DIRECTION dir)
    : CUnknown(pObjectName, nullptr), m_dir(dir), m_pLock(pLock), m_pFilter(pFilter) {
    size_t n = pName ? std::wcslen(pName) : 0;
    // Longer names are cut, leaving room for the terminator; a null name becomes an empty string,
    // so m_pName is never null.
    if (n > MAX_PIN_NAME - 1) n = MAX_PIN_NAME - 1;
    m_pName = new WCHAR[n + 1];
    if (n) std::wmemcpy(m_pName, pName, n);
    m_pName[n] = 0;
}

CBasePin::~CBasePin() {
    // Only a one-sided connection can be left here: the other pin no longer holds this one.
    if (m_Connected) m_Connected->Release();
    delete[] m_pName;
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Forwarding the count to the filter means that a reference to any pin keeps the whole filter
// alive, and that releasing a pin can destroy the filter along with it.
ULONG CBasePin::NonDelegatingAddRef() {
    return m_pFilter->AddRef();
}
ULONG CBasePin::NonDelegatingRelease() {
    return m_pFilter->Release();
}

HRESULT CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
    if (!pReceivePin) return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
    HRESULT hr;
    if (pmt) {
        CMediaType mt(*pmt);
        hr = AgreeMediaType(pReceivePin, &mt);
    } else {
        hr = AgreeMediaType(pReceivePin, nullptr);
    }
    if (FAILED(hr)) {
        // AttemptConnection has already called BreakConnect for a type that failed, so an override
        // must tolerate being called more than once, and also when nothing was set up.
        BreakConnect();
        return hr;
    }
    return S_OK;
}

HRESULT CBasePin::AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt) {
    if (pmt && !pmt->IsPartiallySpecified()) return AttemptConnection(pReceivePin, pmt);
    HRESULT hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int pass = 0; pass < 2; ++pass) {
        // The flag decides who goes first. When it is true, pass 0 gives true == true, this pin's
        // types, and pass 1 gives false == true, the other pin's; when it is false the order is
        // reversed.
        bool mine = (pass == 0) == m_bTryMyTypesFirst;
        CComPtr<IEnumMediaTypes> types;
        HRESULT hr = mine ? EnumMediaTypes(&types) : pReceivePin->EnumMediaTypes(&types);
        // A pin that cannot enumerate its types is passed over, which leaves the other pin's list
        // to settle the connection.
        if (FAILED(hr) || !types) continue;
        hr = TryMediaTypes(pReceivePin, pmt, types);
        if (SUCCEEDED(hr)) return S_OK;
        if (!isTypeRefusal(hr)) hrFailure = hr;
    }
    return hrFailure;
}

HRESULT CBasePin::TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum) {
    HRESULT hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* next = nullptr;
        ULONG fetched = 0;
        if (pEnum->Next(1, &next, &fetched) != S_OK || !next) break;
        CMediaType mt(*next);
        // The enumerator allocated this type for the caller. Freeing it right after the copy
        // covers every way out of the loop body, including the continue below.
        DeleteMediaType(next);
        if (pmt && !mt.MatchesPartial(pmt)) continue;
        HRESULT hr = AttemptConnection(pReceivePin, &mt);
        if (SUCCEEDED(hr)) return hr;
        // VFW_E_NO_ACCEPTABLE_TYPES doubles as "nothing recorded yet", so the first failure that
        // is not a refusal is kept and later ones do not replace it.
        if (!isTypeRefusal(hr) && hrFailure == VFW_E_NO_ACCEPTABLE_TYPES) hrFailure = hr;
    }
    return hrFailure;
}

HRESULT CBasePin::AttemptConnection(IPin* pReceivePin, const CMediaType* pmt) {
    CAutoLock lock(m_pLock);
    HRESULT hr = CheckConnect(pReceivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(pmt);
    // Only S_OK accepts the type. S_FALSE is a success code but still a refusal, and the else
    // branch turns it into VFW_E_TYPE_NOT_ACCEPTED; codes such as E_OUTOFMEMORY pass through
    // unchanged.
    if (hr == S_OK) {
        // Set before SetMediaType and the calls that follow, so that overrides and the other pin
        // already find this pin connected.
        m_Connected = pReceivePin;
        m_Connected->AddRef();
        hr = SetMediaType(pmt);
        if (SUCCEEDED(hr)) {
            hr = pReceivePin->ReceiveConnection(this, pmt);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(pReceivePin);
                if (SUCCEEDED(hr)) return hr;
                // The other pin finished its half in ReceiveConnection, so it has to be told to
                // let go; releasing m_Connected below only clears this side.
                pReceivePin->Disconnect();
            }
        }
    } else if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) {
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Still null if the type was refused before the pointer was set.
    if (m_Connected) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
    // Here BreakConnect runs after m_Connected is cleared, whereas DisconnectInternal calls it
    // before; an override must therefore not rely on GetConnected.
    BreakConnect();
    return hr;
}

HRESULT CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
    if (!pConnector || !pmt) return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(pConnector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    // The caller keeps ownership of pmt; the checks and SetMediaType work on this copy.
    CMediaType mt(*pmt);
    hr = CheckMediaType(&mt);
    if (hr != S_OK) {
        BreakConnect();
        // Gives the connecting pin one code for a refused type, which its isTypeRefusal
        // recognises, so it goes on to the next candidate.
        if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) hr = VFW_E_TYPE_NOT_ACCEPTED;
        return hr;
    }
    m_Connected = pConnector;
    m_Connected->AddRef();
    hr = SetMediaType(&mt);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(pConnector);
        if (SUCCEEDED(hr)) return S_OK;
    }
    m_Connected->Release();
    m_Connected = nullptr;
    BreakConnect();
    return hr;
}

HRESULT CBasePin::Disconnect() {
    CAutoLock lock(m_pLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    return DisconnectInternal();
}

// Undoes this side only; the other pin needs its own Disconnect. The caller must hold m_pLock. If
// BreakConnect fails, the pin stays connected and keeps its reference.
HRESULT CBasePin::DisconnectInternal() {
    if (!m_Connected) return S_FALSE;
    HRESULT hr = BreakConnect();
    if (FAILED(hr)) return hr;
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pPin) {
    if (!pPin) return E_POINTER;
    CAutoLock lock(m_pLock);
    *pPin = m_Connected;
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    // The caller must release this reference. When not connected, the caller gets a null pointer
    // together with the error.
    m_Connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    CAutoLock lock(m_pLock);
    if (IsConnected()) return CopyMediaType(pmt, &m_mt);
    // Zeroed so that the caller does not find stale format pointers in the structure after the
    // error.
    std::memset(pmt, 0, sizeof *pmt);
    return VFW_E_NOT_CONNECTED;
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* pInfo) {
    if (!pInfo) return E_POINTER;
    pInfo->pFilter = m_pFilter;
    // The caller owns this reference and must release pFilter.
    if (m_pFilter) m_pFilter->AddRef();
    std::wcsncpy(pInfo->achName, m_pName, MAX_PIN_NAME - 1);
    // wcsncpy writes no terminator when the source fills the whole length.
    pInfo->achName[MAX_PIN_NAME - 1] = 0;
    pInfo->dir = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* pPinDir) {
    if (!pPinDir) return E_POINTER;
    *pPinDir = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* Id) {
    if (!Id) return E_POINTER;
    size_t n = std::wcslen(m_pName) + 1;
    *Id = static_cast<LPWSTR>(CoTaskMemAlloc(n * sizeof(WCHAR)));
    if (!*Id) return E_OUTOFMEMORY;
    std::wmemcpy(*Id, m_pName, n);
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    CMediaType mt(*pmt);
    HRESULT hr = CheckMediaType(&mt);
    return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
    if (!ppEnum) return E_POINTER;
    auto* e = new (std::nothrow) CEnumMediaTypes(this, nullptr);
    if (!e) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return e->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(ppEnum));
}

HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) {
    return E_NOTIMPL;
}

HRESULT CBasePin::EndOfStream() {
    return S_OK;
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
    m_tStart = tStart;
    m_tStop = tStop;
    m_dRate = dRate;
    return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* pmt) {
    return m_mt.Set(*pmt);
}

HRESULT CBasePin::CheckConnect(IPin* pPin) {
    PIN_DIRECTION dir;
    HRESULT hr = pPin->QueryDirection(&dir);
    if (FAILED(hr)) return hr;
    // Two output pins, or two input pins, cannot be joined.
    return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() {
    return S_OK;
}
HRESULT CBasePin::CompleteConnect(IPin*) {
    return S_OK;
}
HRESULT CBasePin::GetMediaType(int, CMediaType*) {
    // Anything but S_OK ends an enumeration, so a pin that does not override this simply offers an
    // empty list.
    return E_UNEXPECTED;
}
HRESULT CBasePin::Active() {
    return S_OK;
}
HRESULT CBasePin::Inactive() {
    // An error raised while streaming does not outlast the stop, so the next start begins without
    // it.
    m_bRunTimeError = false;
    return S_OK;
}
HRESULT CBasePin::Run(REFERENCE_TIME) {
    return S_OK;
}

// --- CEnumMediaTypes ------------------------------------------------------------------------

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pPin, CEnumMediaTypes* pEnumMediaTypes)
    : CUnknown(L"CEnumMediaTypes", nullptr), m_pPin(pPin) {
    // This counts on the pin's filter, which keeps both alive as long as the enumerator exists.
    m_pPin->AddRef();
    if (pEnumMediaTypes) m_Position = pEnumMediaTypes->m_Position.load();
}

CEnumMediaTypes::~CEnumMediaTypes() {
    m_pPin->Release();
}

HRESULT CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IEnumMediaTypes) return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) {
    if (!ppMediaTypes) return E_POINTER;
    if (!pcFetched && cMediaTypes != 1) return E_INVALIDARG;
    ULONG n = 0;
    while (n < cMediaTypes) {
        CMediaType mt;
        // The pin publishes no count, so the end is found by asking for positions until one is not
        // S_OK. With two types, Next(3) from position 0 stores two, sets pcFetched to 2 and
        // returns S_FALSE.
        if (m_pPin->GetMediaType(m_Position, &mt) != S_OK) break;
        ++m_Position;
        ppMediaTypes[n] = CreateMediaType(&mt);
        if (!ppMediaTypes[n]) break;
        ++n;
    }
    if (pcFetched) *pcFetched = n;
    return n == cMediaTypes ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG cMediaTypes) {
    while (cMediaTypes > 0) {
        CMediaType mt;
        // Each skipped type is actually fetched to prove that it exists. With two types, Skip(3)
        // from position 0 stops at position 2 and returns S_FALSE.
        if (m_pPin->GetMediaType(m_Position, &mt) != S_OK) return S_FALSE;
        ++m_Position;
        --cMediaTypes;
    }
    return S_OK;
}

HRESULT CEnumMediaTypes::Reset() {
    m_Position = 0;
    return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum) {
    if (!ppEnum) return E_POINTER;
    // Passing this copies the current position, so the clone continues from the same type and then
    // moves independently.
    auto* e = new (std::nothrow) CEnumMediaTypes(m_pPin, this);
    if (!e) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return e->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(ppEnum));
}
