// Running, pausing and stopping the filter graph.
#include "dshow/filtergraph.h"

HRESULT FilterGraph::PauseLocked() {
    if (m_state == State_Paused) return S_OK;
    if (m_state == State_Stopped) {
        // The pins are asked outside the event lock: a filter that holds its own lock while it
        // notifies the graph would otherwise deadlock against us.
        std::vector<IBaseFilter*> sinks = Sinks();
        std::lock_guard<std::mutex> g(m_evLock);
        StartEventsLocked(std::move(sinks));
    }
    for (IBaseFilter* f : DownstreamFirst()) {
        HRESULT hr = f->Pause();
        if (FAILED(hr)) {
            StopLocked();
            return hr;
        }
    }
    m_state = State_Paused;
    std::lock_guard<std::mutex> g(m_evLock);
    m_bRunning = false;
    m_evChanged.notify_all();
    return S_OK;
}

HRESULT FilterGraph::StopLocked() {
    HRESULT result = S_OK;
    // Downstream first: each input decommits the allocator its sender may be waiting on.
    for (IBaseFilter* f : DownstreamFirst()) {
        HRESULT hr = f->Stop();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    m_state = State_Stopped;
    std::lock_guard<std::mutex> g(m_evLock);
    m_bRunning = false;
    m_evChanged.notify_all();
    return result;
}

HRESULT FilterGraph::Run() {
    CAutoLock lock(&m_csGraph);
    if (m_state == State_Running) return S_OK;
    HRESULT hr = PauseLocked();
    if (FAILED(hr)) return hr;
    for (IBaseFilter* f : DownstreamFirst()) {
        hr = f->Run(0);
        if (FAILED(hr)) {
            StopLocked();
            return hr;
        }
    }
    m_state = State_Running;
    std::lock_guard<std::mutex> g(m_evLock);
    m_bRunning = true;
    m_evChanged.notify_all();
    return S_OK;
}

HRESULT FilterGraph::Pause() {
    CAutoLock lock(&m_csGraph);
    return PauseLocked();
}

HRESULT FilterGraph::Stop() {
    CAutoLock lock(&m_csGraph);
    return StopLocked();
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* pfs) {
    if (!pfs) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    *pfs = m_state;
    return S_OK;
}

HRESULT FilterGraph::StopWhenReady() {
    CAutoLock lock(&m_csGraph);
    HRESULT hr = PauseLocked();
    if (FAILED(hr)) return hr;
    return StopLocked();
}
