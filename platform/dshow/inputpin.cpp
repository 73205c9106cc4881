/*
 * Implements the receiving end of a pin connection: agreeing on the allocator, checking incoming
 * samples, and flushing. The pin holds one counted reference to its allocator, made on demand by
 * GetAllocator or replaced by NotifyAllocator, and dropped by BreakConnect or the destructor.
 * Receive first asks CheckStreaming, then fills m_SampleProps and tests an announced type change.
 * Its flags m_bFlushing and m_bRunTimeError turn samples away until EndFlush or Inactive clears
 * them.
 */
#include "com/comptr.h"
#include "dshow/basepin.h"

HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator) {
    return CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator, reinterpret_cast<void**>(ppAllocator));
}

CBaseInputPin::CBaseInputPin(LPCWSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                             LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
    if (m_pAllocator) m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator) {
    if (!ppAllocator) return E_POINTER;
    CAutoLock lock(m_pLock);
    // Created on the first request only, then kept, so later calls hand out the same allocator
    // until it is replaced or the connection is broken.
    if (!m_pAllocator) {
        HRESULT hr = CreateMemoryAllocator(&m_pAllocator);
        if (FAILED(hr)) {
            *ppAllocator = nullptr;
            return hr;
        }
    }
    *ppAllocator = m_pAllocator;
    // The caller gets a reference of its own besides the one the pin keeps.
    m_pAllocator->AddRef();
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
    if (!pAllocator) return E_POINTER;
    CAutoLock lock(m_pLock);
    // AddRef comes before Release because the new allocator may be the one already held, whose
    // last reference could otherwise go.
    pAllocator->AddRef();
    if (m_pAllocator) m_pAllocator->Release();
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) {
    return E_NOTIMPL;
}

// The order decides the answer: a stopped pin reports the wrong state even while flushing, and
// flushing hides an earlier run-time error.
HRESULT CBaseInputPin::CheckStreaming() {
    if (IsStopped()) return VFW_E_WRONG_STATE;
    if (m_bFlushing) return S_FALSE;
    if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    HRESULT hr = CheckStreaming();
    // S_FALSE from a flush is a success code, so a FAILED test would let the sample through.
    if (hr != S_OK) return hr;

    IMediaSample2* sample2 = nullptr;
    if (SUCCEEDED(pSample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2)))) {
        hr = sample2->GetProperties(sizeof m_SampleProps, reinterpret_cast<BYTE*>(&m_SampleProps));
        sample2->Release();
        if (FAILED(hr)) return hr;
    } else {
        // A sample of a foreign allocator: gather the properties one by one.
        AM_SAMPLE2_PROPERTIES& p = m_SampleProps;
        p = {};
        p.cbData = sizeof p;
        p.dwStreamId = AM_STREAM_MEDIA;
        hr = pSample->GetTime(&p.tStart, &p.tStop);
        // VFW_S_NO_STOP_TIME succeeds without being S_OK, so a sample with only a start time gets
        // TIMEVALID but not STOPVALID.
        if (SUCCEEDED(hr)) p.dwSampleFlags |= AM_SAMPLE_TIMEVALID | (hr == S_OK ? AM_SAMPLE_STOPVALID : 0);
        if (pSample->IsSyncPoint() == S_OK) p.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
        if (pSample->IsPreroll() == S_OK) p.dwSampleFlags |= AM_SAMPLE_PREROLL;
        if (pSample->IsDiscontinuity() == S_OK) p.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
        AM_MEDIA_TYPE* pmt = nullptr;
        if (pSample->GetMediaType(&pmt) == S_OK && pmt) {
            m_mtSample = *pmt;
            DeleteMediaType(pmt);
            // Points at the member because pmt has just been freed.
            p.pMediaType = &m_mtSample;
            p.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
        }
        pSample->GetPointer(&p.pbBuffer);
        p.lActual = pSample->GetActualDataLength();
        p.cbBuffer = pSample->GetSize();
    }

    if (!(m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) || !m_SampleProps.pMediaType) return S_OK;
    CMediaType mt(*m_SampleProps.pMediaType);
    // S_FALSE from CheckMediaType counts as a refusal too.
    if (CheckMediaType(&mt) == S_OK) return S_OK;
    // A type the pin cannot take ends its stream.
    EndOfStream();
    m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
    // Makes CheckStreaming refuse further samples with VFW_E_RUNTIME_ERROR.
    m_bRunTimeError = true;
    return VFW_E_INVALIDMEDIATYPE;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) {
    if (!pSamples || !nSamplesProcessed) return E_POINTER;
    HRESULT hr = S_OK;
    *nSamplesProcessed = 0;
    // The count doubles as the index. If the second of three samples is refused, the loop ends
    // with a count of 1 and returns that sample's result. With nSamples zero or negative, the
    // result is S_OK and the count 0.
    while (nSamples-- > 0) {
        hr = Receive(pSamples[*nSamplesProcessed]);
        if (hr != S_OK) break;
        ++*nSamplesProcessed;
    }
    return hr;
}

HRESULT CBaseInputPin::ReceiveCanBlock() {
    // S_OK tells the sender that Receive may block; S_FALSE would promise that it does not.
    return S_OK;
}

HRESULT CBaseInputPin::BeginFlush() {
    CAutoLock lock(m_pLock);
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
    CAutoLock lock(m_pLock);
    m_bFlushing = false;
    m_bRunTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
    if (m_pAllocator) {
        // Decommit wakes threads waiting in GetBuffer before the pin gives up its reference.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
    m_bRunTimeError = false;
    m_bFlushing = false;
    // An upstream pin that never named an allocator leaves nothing to decommit.
    return m_pAllocator ? m_pAllocator->Decommit() : S_OK;
}
