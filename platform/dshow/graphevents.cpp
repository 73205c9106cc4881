// The events of the filter graph: what filters notify and what the application takes.
#include <algorithm>
#include <chrono>

#include "dshow/filtergraph.h"

namespace {
// Queues what filters notify and remembers how a run ended. Notify merges the sinks' separate
// completions into one event and latches the first terminal code; GetEvent takes events off the
// queue in order, while WaitForCompletion reads the latch and consumes nothing. Queue and latch
// are guarded by m_evLock, and waiters on either wake through m_evChanged. StartEventsLocked has
// to reset the latch before a run's first notification, or the earlier result would still stand.
bool isTerminal(LONG code) {
    return code == EC_COMPLETE || code == EC_USERABORT || code == EC_ERRORABORT;
}

// Waits on cv until done, for msTimeout milliseconds (negative: no limit); whether done holds.
template <class Pred>
bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& g, LONG msTimeout, Pred done) {
    if (msTimeout < 0) {
        cv.wait(g, done);
        return true;
    }
    // The predicate is tested before any waiting, so a timeout of 0 is a poll.
    return cv.wait_for(g, std::chrono::milliseconds(msTimeout), done);
}
} // namespace

// The caller holds m_evLock. Events still queued from an earlier run stay there for GetEvent.
void FilterGraph::StartEventsLocked(std::vector<IBaseFilter*> sinks) {
    m_sinks = std::move(sinks);
    m_completedSinks.clear();
    m_bCompleted = false;
    m_completionCode = 0;
}

void FilterGraph::PostLocked(LONG code, LONG_PTR p1, LONG_PTR p2) {
    // Suppressing notification only keeps events out of the queue; CompleteLocked still runs, so
    // WaitForCompletion works either way.
    if (!(m_notifyFlags & AM_MEDIAEVENT_NONOTIFY)) m_events.push_back({code, p1, p2});
    m_evChanged.notify_all();
}

void FilterGraph::CompleteLocked(LONG code) {
    if (m_bCompleted) return;
    m_bCompleted = true;
    m_completionCode = code;
    m_evChanged.notify_all();
}

HRESULT FilterGraph::Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) {
    std::lock_guard<std::mutex> g(m_evLock);
    // One failure is reported per run: a filter that fails a sample and the source whose delivery
    // it refused would otherwise both report the same abort.
    if (EventCode == EC_ERRORABORT && m_bCompleted && m_completionCode == EC_ERRORABORT) return S_OK;
    if (EventCode == EC_COMPLETE && m_bDefaultComplete && !m_sinks.empty()) {
        // The graph is complete when its last sink is.
        auto* filter = reinterpret_cast<IBaseFilter*>(EventParam2);
        if (std::find(m_sinks.begin(), m_sinks.end(), filter) == m_sinks.end()) return S_OK;
        // A sink that reports twice counts once. With sinks A and B, the reports A, A, B post a
        // single EC_COMPLETE, at B.
        if (!m_completedSinks.insert(filter).second) return S_OK;
        if (m_completedSinks.size() < m_sinks.size()) return S_OK;
        PostLocked(EC_COMPLETE, EventParam1, 0);
        CompleteLocked(EC_COMPLETE);
        return S_OK;
    }
    // Under default handling the application gets 0 in place of the filter pointer; with the
    // default cancelled it sees each filter's own completion and pointer.
    PostLocked(EventCode, EventParam1, EventCode == EC_COMPLETE && m_bDefaultComplete ? 0 : EventParam2);
    if (isTerminal(EventCode)) CompleteLocked(EventCode);
    return S_OK;
}

HRESULT FilterGraph::GetEventHandle(OAEVENT* hEvent) {
    if (!hEvent) return E_POINTER;
    *hEvent = 0;
    return E_NOTIMPL;
}

HRESULT FilterGraph::GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) {
    if (!lEventCode || !lParam1 || !lParam2) return E_POINTER;
    std::unique_lock<std::mutex> g(m_evLock);
    if (!waitFor(m_evChanged, g, msTimeout, [this] { return !m_events.empty(); })) {
        *lEventCode = 0;
        *lParam1 = *lParam2 = 0;
        return E_ABORT;
    }
    const Event e = m_events.front();
    m_events.pop_front();
    *lEventCode = e.code;
    *lParam1 = e.param1;
    *lParam2 = e.param2;
    return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(LONG msTimeout, LONG* pEvCode) {
    if (!pEvCode) return E_POINTER;
    *pEvCode = 0;
    std::unique_lock<std::mutex> g(m_evLock);
    // The latch outlives Stop, so a finished run can still be asked for its code until the next
    // start.
    if (!m_bCompleted && !m_bRunning) return VFW_E_WRONG_STATE;
    // Pausing or stopping also clears m_bRunning and notifies, so a waiter without a time limit is
    // released then too.
    waitFor(m_evChanged, g, msTimeout, [this] { return m_bCompleted || !m_bRunning; });
    if (m_bCompleted) {
        *pEvCode = m_completionCode;
        return S_OK;
    }
    return m_bRunning ? E_ABORT : VFW_E_WRONG_STATE;
}

HRESULT FilterGraph::CancelDefaultHandling(LONG lEvCode) {
    std::lock_guard<std::mutex> g(m_evLock);
    if (lEvCode == EC_COMPLETE) m_bDefaultComplete = false;
    return S_OK;
}

HRESULT FilterGraph::RestoreDefaultHandling(LONG lEvCode) {
    std::lock_guard<std::mutex> g(m_evLock);
    if (lEvCode == EC_COMPLETE) m_bDefaultComplete = true;
    return S_OK;
}

HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) {
    return S_OK;
}

HRESULT FilterGraph::SetNotifyWindow(OAHWND, LONG, LONG_PTR) {
    return S_OK;
}

HRESULT FilterGraph::SetNotifyFlags(LONG lNoNotifyFlags) {
    if (lNoNotifyFlags != 0 && lNoNotifyFlags != AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(m_evLock);
    m_notifyFlags = lNoNotifyFlags;
    // Events already queued are dropped as well, not just later ones.
    if (lNoNotifyFlags) m_events.clear();
    return S_OK;
}

HRESULT FilterGraph::GetNotifyFlags(LONG* lplNoNotifyFlags) {
    if (!lplNoNotifyFlags) return E_POINTER;
    std::lock_guard<std::mutex> g(m_evLock);
    *lplNoNotifyFlags = m_notifyFlags;
    return S_OK;
}
