/*
 * Generates timed PCM silence on the pin's worker thread. The filter owns the pin, and the base
 * class's streaming loop calls FillBuffer for one sample after another until it returns S_FALSE.
 * OnThreadCreate puts the stream's clock back to zero before each run. The end signal arrives
 * through a named event that the pin polls; joining or leaving a graph swaps the handle, and
 * m_csFill keeps that swap apart from a fill in progress.
 */
#include "Filters/SilenceSourceAudioFilter.h"

#include <cstring>
#include <new>

#include "Filters/VideoEndEvent.h"
#include "GenericDShow/CommonUtils/EncoderOutput.h"
#include "com/combase.h"
#include "dshow/filters/filterclass.h"

namespace {
// Unsigned 8-bit PCM is silent at its midpoint.
constexpr BYTE kSilence = 0x80;
constexpr WORD kChannels = 1;
constexpr DWORD kSampleRate = 8000;
constexpr WORD kBitsPerSample = 8;
} // namespace

// --- SilenceSourceAudioFilter -----------------------------------------------------------

SilenceSourceAudioFilter* SilenceSourceAudioFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    auto* filter = new (std::nothrow) SilenceSourceAudioFilter(pUnk, phr);
    // Without memory the constructor never ran, so the result has to be set here.
    if (!filter && phr) *phr = E_OUTOFMEMORY;
    return filter;
}

SilenceSourceAudioFilter::SilenceSourceAudioFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CSource(L"SilenceSourceAudioFilter", pUnk, CLSID_SilenceSourceAudioFilter) {
    HRESULT hr = S_OK;
    auto* pin = new (std::nothrow) SourceAudioFilter(&hr, this);
    if (!pin) {
        hr = E_OUTOFMEMORY;
    } else if (hr != S_OK) {
        // Any result other than S_OK discards the pin, so m_pPin is either null or a pin that was
        // built completely.
        delete pin;
    } else {
        m_pPin = pin;
    }
    if (phr) *phr = hr;
}

SilenceSourceAudioFilter::~SilenceSourceAudioFilter() {
    delete m_pPin; // its base destructor takes it out of the pin array
}

HRESULT SilenceSourceAudioFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT SilenceSourceAudioFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
    HRESULT hr = CSource::JoinFilterGraph(pGraph, pName);
    // The base joins first, so the pin changes events only when that succeeded. Leaving a graph
    // passes a null pGraph, which selects the fixed name.
    if (SUCCEEDED(hr) && m_pPin) m_pPin->UseEventOf(pGraph);
    return hr;
}

HRESULT CreateSilenceSourceFilter(void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = S_OK;
    SilenceSourceAudioFilter* filter = SilenceSourceAudioFilter::CreateInstance(nullptr, &hr);
    // A filter without its pin still goes out: connecting it is what fails.
    return HandOutFilter(filter, filter ? S_OK : hr, IID_IBaseFilter, ppFilter);
}

// --- SourceAudioFilter ------------------------------------------------------------------

SourceAudioFilter::SourceAudioFilter(HRESULT* phr, SilenceSourceAudioFilter* pFilter)
    : CSourceStream(L"SourceAudioFilter", phr, pFilter, L"SourceAudioFilter Out"), m_pSilence(pFilter),
      m_hVideoEnd(CreateVideoEndEvent()) {}

SourceAudioFilter::~SourceAudioFilter() {
    if (m_hVideoEnd) CloseHandle(m_hVideoEnd);
}

void SourceAudioFilter::UseEventOf(IFilterGraph* pGraph) {
    // FillBuffer polls the handle under this same lock, so the handle cannot be closed in the
    // middle of a poll.
    CAutoLock lock(&m_pSilence->m_csFill);
    // Opened before the old handle is closed: if both names are the same, the event keeps a holder
    // throughout and so keeps its state.
    HANDLE next = CreateVideoEndEvent(pGraph);
    if (m_hVideoEnd) CloseHandle(m_hVideoEnd);
    m_hVideoEnd = next;
}

HRESULT SourceAudioFilter::GetMediaType(CMediaType* pMediaType) {
    if (!pMediaType) return E_POINTER;
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(pMediaType->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!wfx) return E_OUTOFMEMORY;
    wfx->wFormatTag = WAVE_FORMAT_PCM;
    wfx->nChannels = kChannels;
    wfx->nSamplesPerSec = kSampleRate;
    // 1 channel of 8 bits gives 1 byte per sample frame, hence 8000 bytes per second.
    wfx->nBlockAlign = kChannels * kBitsPerSample / 8;
    wfx->nAvgBytesPerSec = kSampleRate * wfx->nBlockAlign;
    wfx->wBitsPerSample = kBitsPerSample;
    wfx->cbSize = 0;
    // FALSE leaves the format block alone, since wfx already points into the one owned by
    // pMediaType.
    return CreateAudioMediaType(wfx, pMediaType, FALSE);
}

HRESULT SourceAudioFilter::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
    if (!pAlloc || !pRequest) return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    return Dsh::RequestSingleBuffer(pAlloc, pRequest, kBufferSize);
}

HRESULT SourceAudioFilter::OnThreadCreate() {
    // S_FALSE (COM already initialised on this thread) counts as success too and needs its own
    // CoUninitialize; a failure must not be balanced by one.
    m_bComInitialised = SUCCEEDED(CoInitialize(nullptr));
    // A new run is a new stream: its times start again at 0 and its first sample is marked.
    CAutoLock lock(&m_pSilence->m_csFill);
    m_bStarted = FALSE;
    m_rtNextStart = 0;
    m_llNextMediaTime = 0;
    return S_OK;
}

HRESULT SourceAudioFilter::OnThreadDestroy() {
    if (m_bComInitialised) CoUninitialize();
    m_bComInitialised = false;
    return S_OK;
}

// Fills and time-stamps the whole buffer before looking at the event, so the sample in hand when
// the event is found set is not delivered: S_FALSE makes the base class end the stream instead.
HRESULT SourceAudioFilter::FillBuffer(IMediaSample* pSample) {
    if (!pSample) return E_POINTER;
    CAutoLock lock(&m_pSilence->m_csFill);

    BYTE* data = nullptr;
    HRESULT hr = pSample->GetPointer(&data);
    if (FAILED(hr)) return hr;
    const LONG length = pSample->GetSize();
    if (!data || length <= 0) return E_UNEXPECTED;
    std::memset(data, kSilence, size_t(length));
    hr = pSample->SetActualDataLength(length);
    if (FAILED(hr)) return hr;

    // The connection's format is this pin's own (CheckMediaType accepts nothing else).
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(m_mt.Format());
    if (!wfx || m_mt.FormatLength() < sizeof(WAVEFORMATEX) || wfx->nAvgBytesPerSec == 0 ||
        wfx->wBitsPerSample * wfx->nChannels == 0)
        return E_UNEXPECTED;

    REFERENCE_TIME start = m_rtNextStart;
    // A full buffer of 16384 bytes at 8000 bytes per second lasts 20,480,000 units, or 2.048 s.
    // The product passes 32 bits, so it is computed in 64.
    REFERENCE_TIME stop = start + LONGLONG(length) * 10000000 / LONGLONG(wfx->nAvgBytesPerSec);
    m_rtNextStart = stop;
    hr = pSample->SetTime(&start, &stop);
    if (FAILED(hr)) return hr;

    // Polled, never waited on: the video's side is never what this thread blocks on. A failed
    // wait (no handle) ends the stream as a set event does.
    if (WaitForSingleObject(m_hVideoEnd, 0) != WAIT_TIMEOUT) return S_FALSE;
    // The next sample starts one unit behind this stop: the first covers 0 to 20,480,000 and the
    // second starts at 20,480,001.
    m_rtNextStart = stop + 1;

    const BOOL first = !m_bStarted;
    if (FAILED(hr = pSample->SetPreroll(FALSE))) return hr;
    // A null type tells the receiver that the format has not changed.
    if (FAILED(hr = pSample->SetMediaType(nullptr))) return hr;
    if (FAILED(hr = pSample->SetDiscontinuity(first))) return hr;
    if (FAILED(hr = pSample->SetSyncPoint(first))) return hr;

    // 16384 bytes * 8 / (8 bits * 1 channel) is 16384 frames, so the first sample spans media
    // times 0 to 16384 and the next starts at 16385.
    const LONGLONG frames = LONGLONG(length) * 8 / (wfx->wBitsPerSample * wfx->nChannels);
    LONGLONG mediaStart = m_llNextMediaTime;
    LONGLONG mediaStop = mediaStart + frames;
    if (FAILED(hr = pSample->SetMediaTime(&mediaStart, &mediaStop))) return hr;
    m_llNextMediaTime = mediaStop + 1;
    // Set only after every stamp has succeeded, so a failed first sample does not use up the
    // first-sample marks.
    m_bStarted = TRUE;
    return S_OK;
}
