/*
 * Consumes samples on one input pin, rendering them at once while running and holding one back
 * while paused. The pin forwards streaming and connection calls to the filter, whose Receive parks
 * the sample in m_pMediaSample, waits on m_RenderEvent, then renders under both locks. Run, Stop
 * and BeginFlush change the state first and set the event afterwards, so the woken thread sees why
 * it was woken. Where both locks are taken, m_InterfaceLock comes before m_RendererLock. End of
 * stream is recorded in m_bEOS and reported once, after a pending sample.
 */
#include "dshow/renderer.h"

#include <cwchar>
#include <new>

// --- CRendererInputPin ----------------------------------------------------------------------

CRendererInputPin::CRendererInputPin(CBaseRenderer* pRenderer, HRESULT* phr, LPCWSTR Name)
    : CBaseInputPin(L"Renderer pin", pRenderer, &pRenderer->m_InterfaceLock, phr, Name),
      m_pRenderer(pRenderer) {}

HRESULT CRendererInputPin::Receive(IMediaSample* pSample) {
    HRESULT hr = m_pRenderer->Receive(pSample);
    // m_bRunTimeError keeps a second failure from raising another event. Failures during a stop, a
    // flush or an abort go back to the sender without an event.
    if (FAILED(hr)) {
        CAutoLock lock(&m_pRenderer->m_InterfaceLock);
        // Samples after the end of the stream are a sender's mistake, not a failure of the stream.
        if (!IsStopped() && !IsFlushing() && !m_pRenderer->m_bAbort && !m_bRunTimeError &&
            hr != VFW_E_SAMPLE_REJECTED_EOS) {
            m_pRenderer->NotifyEvent(EC_ERRORABORT, hr, 0);
            m_bRunTimeError = true;
        }
    }
    return hr;
}

HRESULT CRendererInputPin::EndOfStream() {
    CAutoLock lock(&m_pRenderer->m_InterfaceLock);
    CAutoLock sampleLock(&m_pRenderer->m_RendererLock);
    // Anything but S_OK, such as S_FALSE during a flush, goes back to the sender before the
    // renderer hears of it.
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    hr = m_pRenderer->EndOfStream();
    if (SUCCEEDED(hr)) hr = CBaseInputPin::EndOfStream();
    return hr;
}

HRESULT CRendererInputPin::BeginFlush() {
    CAutoLock lock(&m_pRenderer->m_InterfaceLock);
    // The pin is marked as flushing first, so that the Receive woken by the renderer's BeginFlush
    // leaves its wait loop.
    CBaseInputPin::BeginFlush();
    CAutoLock sampleLock(&m_pRenderer->m_RendererLock);
    return m_pRenderer->BeginFlush();
}

HRESULT CRendererInputPin::EndFlush() {
    CAutoLock lock(&m_pRenderer->m_InterfaceLock);
    CAutoLock sampleLock(&m_pRenderer->m_RendererLock);
    // The renderer clears its end-of-stream state while the pin still refuses samples; only then
    // does the base open the pin again.
    HRESULT hr = m_pRenderer->EndFlush();
    if (SUCCEEDED(hr)) hr = CBaseInputPin::EndFlush();
    return hr;
}

HRESULT CRendererInputPin::BreakConnect() {
    HRESULT hr = m_pRenderer->BreakConnect();
    if (FAILED(hr)) return hr;
    return CBaseInputPin::BreakConnect();
}

HRESULT CRendererInputPin::CompleteConnect(IPin* pReceivePin) {
    HRESULT hr = m_pRenderer->CompleteConnect(pReceivePin);
    if (FAILED(hr)) return hr;
    return CBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT CRendererInputPin::SetMediaType(const CMediaType* pmt) {
    HRESULT hr = CBaseInputPin::SetMediaType(pmt);
    if (FAILED(hr)) return hr;
    return m_pRenderer->SetMediaType(pmt);
}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* pmt) {
    return m_pRenderer->CheckMediaType(pmt);
}

// --- CBaseRenderer --------------------------------------------------------------------------

CBaseRenderer::CBaseRenderer(REFCLSID RenderClass, LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(pName, pUnk, &m_InterfaceLock, RenderClass, phr) {}

CBaseRenderer::~CBaseRenderer() {
    if (m_pMediaSample) m_pMediaSample->Release();
    // m_pPosition keeps a plain pointer to the input pin, so it goes before the pin.
    delete m_pPosition;
    delete m_pInputPin;
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMediaSeeking) return GetMediaPositionInterface(riid, ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseRenderer::GetMediaPositionInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    CAutoLock lock(&m_InterfaceLock);
    if (!m_pPosition) {
        CBasePin* pin = GetPin(0);
        if (!pin) return E_OUTOFMEMORY;
        HRESULT hr = S_OK;
        m_pPosition = new (std::nothrow) CRendererPosPassThru(L"Renderer CPosPassThru", GetOwner(), &hr, pin);
        if (!m_pPosition) return E_OUTOFMEMORY;
    }
    // The non-delegating query is needed: the ordinary one would go to the owner, which would come
    // back here without end.
    return m_pPosition->NonDelegatingQueryInterface(riid, ppv);
}

int CBaseRenderer::GetPinCount() {
    return 1;
}

CBasePin* CBaseRenderer::GetPin(int n) {
    CAutoLock lock(&m_InterfaceLock);
    if (n != 0) return nullptr;
    if (!m_pInputPin) {
        HRESULT hr = S_OK;
        m_pInputPin = new (std::nothrow) CRendererInputPin(this, &hr, L"In");
    }
    return m_pInputPin;
}

HRESULT CBaseRenderer::FindPin(LPCWSTR Id, IPin** ppPin) {
    if (!Id || !ppPin) return E_POINTER;
    if (std::wcscmp(Id, L"In") == 0) {
        CBasePin* pin = GetPin(0);
        if (pin) return GetInterface(static_cast<IPin*>(pin), reinterpret_cast<void**>(ppPin));
    }
    *ppPin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseRenderer::Stop() {
    CAutoLock lock(&m_InterfaceLock);
    if (m_State == State_Stopped) return S_OK;
    // The pending sample is not released in Stop: the waiting Receive finds the stopped state and
    // clears the sample itself.
    HRESULT hr = CBaseFilter::Stop();
    {
        CAutoLock sampleLock(&m_RendererLock);
        StopStreaming();
        ResetEndOfStream();
        if (m_pPosition) m_pPosition->ResetMediaTime();
    }
    // A Receive waiting for the graph to run gives up its sample.
    m_RenderEvent.Set();
    return hr;
}

HRESULT CBaseRenderer::Pause() {
    CAutoLock lock(&m_InterfaceLock);
    FILTER_STATE old = m_State;
    if (old == State_Paused) return S_OK;
    // The event is closed before the state changes, so that a Receive which sees the paused state
    // really waits on it.
    m_RenderEvent.Reset();
    HRESULT hr = CBaseFilter::Pause();
    if (FAILED(hr)) return hr;
    // Only a start from stopped begins streaming; pausing a running filter keeps its end-of-stream
    // state and pending sample.
    if (old == State_Stopped) {
        CAutoLock sampleLock(&m_RendererLock);
        m_bAbort = false;
        hr = StartStreaming();
    }
    return hr;
}

HRESULT CBaseRenderer::Run(REFERENCE_TIME StartTime) {
    CAutoLock lock(&m_InterfaceLock);
    if (m_State == State_Running) return S_OK;
    HRESULT hr = CBaseFilter::Run(StartTime);
    if (FAILED(hr)) return hr;
    {
        CAutoLock sampleLock(&m_RendererLock);
        // Nothing will arrive on an unconnected pin: the renderer is complete at once.
        if (!m_pInputPin || !m_pInputPin->IsConnected()) m_bEOS = true;
        // With a sample still pending, Receive sends the completion after rendering it.
        if (m_bEOS && !m_pMediaSample) SendEndOfStream();
    }
    m_RenderEvent.Set();
    return S_OK;
}

HRESULT CBaseRenderer::StartStreaming() {
    if (m_bStreaming) return S_OK;
    m_bStreaming = true;
    return OnStartStreaming();
}

HRESULT CBaseRenderer::StopStreaming() {
    if (!m_bStreaming) return S_OK;
    m_bStreaming = false;
    return OnStopStreaming();
}

HRESULT CBaseRenderer::ShouldDrawSampleNow(IMediaSample*, REFERENCE_TIME*, REFERENCE_TIME*) {
    return S_OK;
}

void CBaseRenderer::ClearPendingSample() {
    if (m_pMediaSample) {
        m_pMediaSample->Release();
        m_pMediaSample = nullptr;
    }
}

IMediaSample* CBaseRenderer::GetCurrentSample() {
    CAutoLock sampleLock(&m_RendererLock);
    if (m_pMediaSample) m_pMediaSample->AddRef();
    return m_pMediaSample;
}

HRESULT CBaseRenderer::PrepareReceive(IMediaSample* pMediaSample) {
    CAutoLock lock(&m_InterfaceLock);
    m_bInReceive = true;
    // The qualified call runs the base checks only; the virtual one would lead back to
    // CBaseRenderer::Receive and recurse.
    HRESULT hr = m_pInputPin->CBaseInputPin::Receive(pMediaSample);
    if (hr != S_OK) {
        m_bInReceive = false;
        return hr;
    }
    AM_SAMPLE2_PROPERTIES* props = m_pInputPin->SampleProps();
    if ((props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props->pMediaType) {
        // The format changes before the sample becomes pending, so OnReceiveFirstSample and the
        // rendering already work with the new type.
        CMediaType mt(*props->pMediaType);
        hr = m_pInputPin->SetMediaType(&mt);
        if (FAILED(hr)) {
            m_bInReceive = false;
            return hr;
        }
    }
    CAutoLock sampleLock(&m_RendererLock);
    if (m_bEOS) {
        m_bInReceive = false;
        return VFW_E_SAMPLE_REJECTED_EOS;
    }
    // One sample is held at a time: a second one, sent before the first is finished, gets
    // E_UNEXPECTED.
    if (m_pMediaSample || m_bAbort) {
        m_bInReceive = false;
        return E_UNEXPECTED;
    }
    m_pMediaSample = pMediaSample;
    m_pMediaSample->AddRef();
    if (m_State == State_Paused) OnReceiveFirstSample(pMediaSample);
    return S_OK;
}

HRESULT CBaseRenderer::Receive(IMediaSample* pMediaSample) {
    if (!pMediaSample) return E_POINTER;
    // PrepareReceive drops its locks on return, so the wait below holds none; otherwise Run, Stop
    // and BeginFlush could not get in to end it.
    HRESULT hr = PrepareReceive(pMediaSample);
    if (hr != S_OK) return hr;

    // Paused: hold the sample until the graph runs, stops or flushes.
    while (m_State == State_Paused && !m_pInputPin->IsFlushing() && !m_bAbort)
        m_RenderEvent.Wait();

    CAutoLock lock(&m_InterfaceLock);
    CAutoLock sampleLock(&m_RendererLock);
    m_bInReceive = false;
    if (!m_pMediaSample || m_pMediaSample != pMediaSample) return S_OK; // flushed meanwhile
    if (m_State == State_Stopped || m_pInputPin->IsFlushing() || m_bAbort) {
        ClearPendingSample();
        return S_OK;
    }
    REFERENCE_TIME start = 0, stop = 0;
    pMediaSample->GetTime(&start, &stop);
    // S_OK renders, S_FALSE drops the sample but still reports success to the sender, and a
    // failure is returned without rendering.
    hr = ShouldDrawSampleNow(pMediaSample, &start, &stop);
    if (hr == S_OK)
        hr = Render(pMediaSample);
    else if (hr == S_FALSE)
        hr = S_OK;
    ClearPendingSample();
    // An end of stream that arrived while this sample was pending was only noted, so it is
    // completed here. If the filter is paused again by now, Run sends it later.
    if (m_bEOS && m_State == State_Running) SendEndOfStream();
    return hr;
}

HRESULT CBaseRenderer::Render(IMediaSample* pMediaSample) {
    if (!pMediaSample) return E_POINTER;
    OnRenderStart(pMediaSample);
    HRESULT hr = DoRenderSample(pMediaSample);
    OnRenderEnd(pMediaSample);
    // m_pPosition exists only once someone has asked for IMediaSeeking, so earlier samples leave
    // no time behind.
    if (m_pPosition) m_pPosition->RegisterMediaTime(pMediaSample);
    return hr;
}

HRESULT CBaseRenderer::EndOfStream() {
    CAutoLock sampleLock(&m_RendererLock);
    if (m_State == State_Stopped) return S_OK;
    m_bEOS = true;
    // A pending sample is rendered first; the completion follows it.
    if (m_pMediaSample) return S_OK;
    if (m_State == State_Running) SendEndOfStream();
    return S_OK;
}

HRESULT CBaseRenderer::BeginFlush() {
    CAutoLock sampleLock(&m_RendererLock);
    ClearPendingSample();
    m_RenderEvent.Set();
    return S_OK;
}

HRESULT CBaseRenderer::EndFlush() {
    CAutoLock sampleLock(&m_RendererLock);
    ResetEndOfStream();
    if (m_pPosition) m_pPosition->ResetMediaTime();
    // While paused the event must be closed again, or a Receive after the flush would spin in its
    // loop instead of sleeping.
    if (m_State == State_Paused) m_RenderEvent.Reset();
    return S_OK;
}

HRESULT CBaseRenderer::SendEndOfStream() {
    if (m_bEOSDelivered) return S_OK;
    // Set before the notification, so repeated calls from Run, Receive and EndOfStream raise a
    // single EC_COMPLETE until ResetEndOfStream.
    m_bEOSDelivered = true;
    return NotifyEndOfStream();
}

HRESULT CBaseRenderer::NotifyEndOfStream() {
    return NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
}

HRESULT CBaseRenderer::ResetEndOfStream() {
    m_bEOS = false;
    m_bEOSDelivered = false;
    return S_OK;
}
