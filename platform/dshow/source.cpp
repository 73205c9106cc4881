/*
 * Runs a filter whose output pins each push samples from a thread of their own. A pin enters its
 * filter's array on construction and leaves it on destruction; the filter deletes the pins still
 * there. Active commits the allocator, creates the thread and sends CMD_INIT, then CMD_PAUSE;
 * Inactive decommits, then stops and ends the thread. The thread gets a buffer, has FillBuffer
 * fill it and delivers it, looking for a command between samples. Callers wait for the reply to a
 * command, so each one has to be answered.
 */
#include "dshow/source.h"

#include <cwchar>
#include <thread>

// --- CSource --------------------------------------------------------------------------------

CSource::CSource(LPCWSTR pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT* phr)
    : CBaseFilter(pName, lpunk, &m_cStateLock, clsid, phr) {}

CSource::CSource(LPCWSTR pName, LPUNKNOWN lpunk, CLSID clsid)
    : CBaseFilter(pName, lpunk, &m_cStateLock, clsid) {}

CSource::~CSource() {
    // Each pin's destructor takes it out of the array.
    while (m_iPins != 0)
        delete m_paStreams[m_iPins - 1];
    delete[] m_paStreams;
}

int CSource::GetPinCount() {
    CAutoLock lock(&m_cStateLock);
    return m_iPins;
}

CBasePin* CSource::GetPin(int n) {
    CAutoLock lock(&m_cStateLock);
    if (n < 0 || n >= m_iPins) return nullptr;
    return m_paStreams[n];
}

HRESULT CSource::AddPin(CSourceStream* pStream) {
    CAutoLock lock(&m_cStateLock);
    auto** streams = new (std::nothrow) CSourceStream*[m_iPins + 1];
    if (!streams) return E_OUTOFMEMORY;
    for (int i = 0; i < m_iPins; ++i)
        streams[i] = m_paStreams[i];
    streams[m_iPins] = pStream;
    delete[] m_paStreams;
    m_paStreams = streams;
    ++m_iPins;
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pStream) {
    CAutoLock lock(&m_cStateLock);
    for (int i = 0; i < m_iPins; ++i) {
        if (m_paStreams[i] != pStream) continue;
        // Later pins move down one slot: removing pin 1 of 0, 1 and 2 puts pin 2 at index 1 and
        // leaves a count of 2. The array is freed only with the last pin.
        for (int j = i + 1; j < m_iPins; ++j)
            m_paStreams[j - 1] = m_paStreams[j];
        --m_iPins;
        if (m_iPins == 0) {
            delete[] m_paStreams;
            m_paStreams = nullptr;
        }
        IncrementPinVersion();
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CSource::FindPin(LPCWSTR Id, IPin** ppPin) {
    return CBaseFilter::FindPin(Id, ppPin);
}

int CSource::FindPinNumber(IPin* iPin) {
    CAutoLock lock(&m_cStateLock);
    // The cast matters: with several base classes the IPin part need not lie at the start of the
    // object.
    for (int i = 0; i < m_iPins; ++i)
        if (static_cast<IPin*>(m_paStreams[i]) == iPin) return i;
    return -1;
}

// --- CSourceStream --------------------------------------------------------------------------

CSourceStream::CSourceStream(LPCWSTR pObjectName, HRESULT* phr, CSource* ps, LPCWSTR pPinName)
    : CAMThread(phr), CBaseOutputPin(pObjectName, ps, ps->pStateLock(), phr, pPinName), m_pFilter(ps) {
    HRESULT hr = m_pFilter->AddPin(this);
    if (phr) *phr = hr;
}

CSourceStream::~CSourceStream() {
    m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::QueryId(LPWSTR* Id) {
    return CBaseOutputPin::QueryId(Id);
}

HRESULT CSourceStream::Active() {
    CAutoLock lock(m_pFilter->pStateLock());
    if (m_pFilter->IsActive()) return S_FALSE;
    if (!IsConnected()) return S_OK;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    if (!Create()) return E_FAIL;
    // Init returns what OnThreadCreate answered. After a failure the thread is still alive and
    // waits for CMD_EXIT, so it has to be told to exit.
    hr = Init();
    if (FAILED(hr)) {
        Exit();
        Close();
        CBaseOutputPin::Inactive();
        return hr;
    }
    // Pausing already starts the processing loop, so a paused renderer downstream can receive its
    // first sample before the graph runs.
    return Pause();
}

HRESULT CSourceStream::Inactive() {
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsConnected()) return S_OK;
    // Decommitting first wakes a thread that waits for a buffer, so that it sees the command.
    HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        // Both calls wait for the thread's answer while the state lock is held, so FillBuffer must
        // not wait for that lock.
        Stop();
        Exit();
        Close();
    }
    return hr;
}

DWORD CSourceStream::ThreadProc() {
    Command com;
    do {
        com = GetRequest();
        if (com != CMD_INIT) Reply(DWORD(E_UNEXPECTED));
    } while (com != CMD_INIT);

    HRESULT hr = OnThreadCreate();
    if (FAILED(hr)) {
        OnThreadDestroy();
        Reply(DWORD(hr));
        // Answer what the owner still sends (it stops and exits the thread) until it exits.
        while ((com = GetRequest()) != CMD_EXIT)
            Reply(DWORD(E_UNEXPECTED));
        Reply(DWORD(S_OK));
        return 1;
    }
    Reply(DWORD(S_OK));

    do {
        com = GetRequest();
        switch (com) {
        case CMD_EXIT:
            Reply(DWORD(S_OK));
            break;
        case CMD_RUN:
        case CMD_PAUSE:
            // Answered before the loop starts, otherwise the caller would wait until the loop
            // ends.
            Reply(DWORD(S_OK));
            DoBufferProcessingLoop();
            break;
        // Also reached for a stop that ended the processing loop: CheckRequest only looks at a
        // command, so GetRequest fetches it again here.
        case CMD_STOP:
            Reply(DWORD(S_OK));
            break;
        default:
            Reply(DWORD(E_NOTIMPL));
            break;
        }
    } while (com != CMD_EXIT);

    OnThreadDestroy();
    return 0;
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
    Command com;
    OnThreadStartPlay();
    do {
        while (!CheckRequest(&com)) {
            IMediaSample* pSample = nullptr;
            HRESULT hr = GetDeliveryBuffer(&pSample, nullptr, nullptr, 0);
            if (FAILED(hr) || !pSample) {
                // No buffer, as after a decommit: a short sleep keeps the loop from spinning until
                // the command arrives.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            hr = FillBuffer(pSample);
            if (hr == S_OK) {
                hr = Deliver(pSample);
                pSample->Release();
                // Downstream refused the sample (stopped, flushing, failed): stop pushing. A
                // failure while the graph runs would otherwise leave the graph waiting forever
                // for an end that never comes, so it aborts the graph.
                if (hr != S_OK) {
                    // Refusals that belong to a stop or a disconnection raise no event, nor does a
                    // failure with a command already waiting. S_FALSE just ends the loop.
                    if (FAILED(hr) && hr != VFW_E_WRONG_STATE && hr != VFW_E_NOT_CONNECTED &&
                        hr != VFW_E_SAMPLE_REJECTED_EOS && !CheckRequest(&com))
                        m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                    return S_OK;
                }
            } else if (hr == S_FALSE) {
                // S_FALSE from FillBuffer means the stream is over: the sample goes back unsent,
                // and after the end of stream the thread waits in ThreadProc for its next command.
                pSample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                pSample->Release();
                // The failure goes to the graph before the end of stream: a renderer that
                // completes on that end would otherwise report the cut-short stream as finished
                // before the application learns that it failed.
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                DeliverEndOfStream();
                return hr;
            }
        }
        // Every command is answered here, except a stop, which the caller answers.
        if (com == CMD_RUN || com == CMD_PAUSE)
            Reply(DWORD(S_OK));
        else if (com != CMD_STOP)
            Reply(DWORD(E_UNEXPECTED));
    } while (com != CMD_STOP);
    return S_FALSE;
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* pMediaType) {
    if (!pMediaType) return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    CMediaType mt;
    // Only a type equal to the one GetMediaType offers is accepted; any other answer from
    // GetMediaType than S_OK becomes E_FAIL.
    if (GetMediaType(&mt) != S_OK) return E_FAIL;
    return mt == *pMediaType ? S_OK : E_FAIL;
}

// One type is offered: position 0 yields it, 1 ends the enumeration, and -1 is invalid.
HRESULT CSourceStream::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (!pMediaType) return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(pMediaType);
}

// A derived pin with a single type overrides this form, which both CheckMediaType and the indexed
// form call.
HRESULT CSourceStream::GetMediaType(CMediaType*) {
    return E_UNEXPECTED;
}
