/*
 * Answers IMediaSeeking by forwarding calls to the pin upstream of the owner's input pin.
 * GetPeerSeeking looks that pin up anew each time, so a reconnection needs no bookkeeping here.
 * The renderer's variant adds one piece of state, the end time of the last rendered sample:
 * RegisterMediaTime records it, ResetMediaTime forgets it, and GetCurrentPosition prefers it to
 * the upstream answer.
 */
#include "dshow/pospassthru.h"

#include "com/comptr.h"

CPosPassThru::CPosPassThru(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CUnknown(pName, pUnk, phr), m_pPin(pPin) {
    // The object exists even after this error; m_pPin is then null and GetPeerSeeking answers
    // E_NOTIMPL.
    if (!pPin && phr) *phr = E_POINTER;
}

HRESULT CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// ppMS must not be null. No pin, no peer and a peer without IMediaSeeking all become E_NOTIMPL.
HRESULT CPosPassThru::GetPeerSeeking(IMediaSeeking** ppMS) {
    *ppMS = nullptr;
    if (!m_pPin) return E_NOTIMPL;
    CComPtr<IPin> peer;
    if (FAILED(m_pPin->ConnectedTo(&peer)) || !peer) return E_NOTIMPL;
    if (FAILED(peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(ppMS)))) return E_NOTIMPL;
    return S_OK;
}

// Each method asks upstream the same question.
#define PASS_UPSTREAM(call)                                                                                  \
    CComPtr<IMediaSeeking> ms;                                                                               \
    HRESULT hr = GetPeerSeeking(&ms);                                                                        \
    if (FAILED(hr)) return hr;                                                                               \
    return ms->call

HRESULT CPosPassThru::GetCapabilities(DWORD* p) {
    // ms holds the upstream reference until the call has returned, and the upstream result comes
    // back unchanged.
    PASS_UPSTREAM(GetCapabilities(p));
}
HRESULT CPosPassThru::CheckCapabilities(DWORD* p) {
    PASS_UPSTREAM(CheckCapabilities(p));
}
HRESULT CPosPassThru::IsFormatSupported(const GUID* p) {
    PASS_UPSTREAM(IsFormatSupported(p));
}
HRESULT CPosPassThru::QueryPreferredFormat(GUID* p) {
    PASS_UPSTREAM(QueryPreferredFormat(p));
}
HRESULT CPosPassThru::GetTimeFormat(GUID* p) {
    PASS_UPSTREAM(GetTimeFormat(p));
}
HRESULT CPosPassThru::IsUsingTimeFormat(const GUID* p) {
    PASS_UPSTREAM(IsUsingTimeFormat(p));
}
HRESULT CPosPassThru::SetTimeFormat(const GUID* p) {
    // The format is kept upstream, so CRendererPosPassThru::GetCurrentPosition has to ask for it
    // there.
    PASS_UPSTREAM(SetTimeFormat(p));
}
HRESULT CPosPassThru::GetDuration(LONGLONG* p) {
    PASS_UPSTREAM(GetDuration(p));
}
HRESULT CPosPassThru::GetStopPosition(LONGLONG* p) {
    PASS_UPSTREAM(GetStopPosition(p));
}
HRESULT CPosPassThru::GetCurrentPosition(LONGLONG* p) {
    PASS_UPSTREAM(GetCurrentPosition(p));
}
HRESULT CPosPassThru::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                        const GUID* pSourceFormat) {
    PASS_UPSTREAM(ConvertTimeFormat(pTarget, pTargetFormat, Source, pSourceFormat));
}
HRESULT CPosPassThru::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                   DWORD dwStopFlags) {
    PASS_UPSTREAM(SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags));
}
HRESULT CPosPassThru::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
    PASS_UPSTREAM(GetPositions(pCurrent, pStop));
}
HRESULT CPosPassThru::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
    PASS_UPSTREAM(GetAvailable(pEarliest, pLatest));
}
HRESULT CPosPassThru::SetRate(double dRate) {
    PASS_UPSTREAM(SetRate(dRate));
}
HRESULT CPosPassThru::GetRate(double* pdRate) {
    PASS_UPSTREAM(GetRate(pdRate));
}
HRESULT CPosPassThru::GetPreroll(LONGLONG* p) {
    PASS_UPSTREAM(GetPreroll(p));
}
#undef PASS_UPSTREAM

CRendererPosPassThru::CRendererPosPassThru(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CPosPassThru(pName, pUnk, phr, pPin) {}

HRESULT CRendererPosPassThru::RegisterMediaTime(IMediaSample* pMediaSample) {
    if (!pMediaSample) return E_POINTER;
    REFERENCE_TIME start, stop;
    // A sample without time stamps leaves the previous position in force.
    if (FAILED(pMediaSample->GetTime(&start, &stop))) return S_FALSE;
    // The time is stored before the flag, so a thread that sees the flag set finds a time already
    // written.
    m_tLast = stop;
    m_bHaveTime = true;
    return S_OK;
}

HRESULT CRendererPosPassThru::ResetMediaTime() {
    m_bHaveTime = false;
    return S_OK;
}

HRESULT CRendererPosPassThru::GetCurrentPosition(LONGLONG* pCurrent) {
    if (!pCurrent) return E_POINTER;
    if (m_bHaveTime) {
        // The rendered time is media time; upstream converts it when it says it uses another format.
        CComPtr<IMediaSeeking> ms;
        // Only a clear S_FALSE leads to a conversion; with no upstream seeking, or another answer,
        // the media time is returned as it is.
        if (FAILED(GetPeerSeeking(&ms)) || ms->IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME) != S_FALSE) {
            *pCurrent = m_tLast;
            return S_OK;
        }
        // The null target format means the one in use. If the last sample ended at 20,000,000 (2
        // seconds in 100 ns units) and upstream counts frames at 25 per second, the result would
        // be frame 50. A failed conversion falls through to the upstream position.
        if (SUCCEEDED(ms->ConvertTimeFormat(pCurrent, nullptr, m_tLast, &TIME_FORMAT_MEDIA_TIME)))
            return S_OK;
    }
    return CPosPassThru::GetCurrentPosition(pCurrent);
}
