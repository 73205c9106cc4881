// The graph's IMediaSeeking: the sinks' answers combined, in media time.
#include <algorithm>

#include "dshow/filtergraph.h"

// Answers seeking calls by asking each sink that offers IMediaSeeking and merging the replies:
// capabilities are intersected, duration and stop position take the largest value, the current
// position the smallest. SetPositions and SetRate go to every seeker and return the first failure.
// SinkSeekers collects the sinks afresh under the graph lock and returns counted references, so a
// query such as GetDuration can call them after the lock is released. The only seeking state used
// here is m_timeFormat.
std::vector<CComPtr<IMediaSeeking>> FilterGraph::SinkSeekers() const {
    CAutoLock lock(&m_csGraph);
    std::vector<CComPtr<IMediaSeeking>> seekers;
    for (IBaseFilter* f : Sinks()) {
        CComPtr<IMediaSeeking> ms;
        if (SUCCEEDED(f->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&ms))) && ms)
            seekers.push_back(ms);
    }
    return seekers;
}

namespace {
// The best of the sinks' answers to one question: the larger (or smaller) value.
template <class Ask>
HRESULT combine(const std::vector<CComPtr<IMediaSeeking>>& seekers, LONGLONG* out, bool largest, Ask ask) {
    if (!out) return E_POINTER;
    bool any = false;
    for (const CComPtr<IMediaSeeking>& ms : seekers) {
        LONGLONG v = 0;
        // Only S_OK counts as an answer; S_FALSE is skipped along with failures.
        if (ask(ms, &v) != S_OK) continue;
        // The first answer is taken unconditionally, since the caller's variable may be
        // uninitialised. Answers of 50 and 80 give 80 for a duration and 50 for a position. With
        // no answer it is left untouched.
        if (!any || (largest ? v > *out : v < *out)) *out = v;
        any = true;
    }
    return any ? S_OK : E_NOTIMPL;
}
} // namespace

HRESULT FilterGraph::GetCapabilities(DWORD* pCapabilities) {
    if (!pCapabilities) return E_POINTER;
    auto seekers = SinkSeekers();
    // All bits set is the neutral start for the intersection: sinks with 0111 and 0101 leave 0101.
    // A sink that fails to answer does not narrow the result.
    DWORD caps = ~DWORD(0);
    bool any = false;
    for (const CComPtr<IMediaSeeking>& ms : seekers) {
        DWORD c = 0;
        if (SUCCEEDED(ms->GetCapabilities(&c))) {
            caps &= c;
            any = true;
        }
    }
    *pCapabilities = any ? caps : 0;
    return any ? S_OK : E_NOTIMPL;
}

HRESULT FilterGraph::CheckCapabilities(DWORD* pCapabilities) {
    if (!pCapabilities) return E_POINTER;
    DWORD have = 0;
    GetCapabilities(&have);
    DWORD asked = *pCapabilities;
    *pCapabilities &= have;
    // Asked for 011 with 001 available, the caller gets 001 and S_FALSE; with nothing in common, 0
    // and E_FAIL. Asking for 0 succeeds.
    if (*pCapabilities == asked) return S_OK;
    return *pCapabilities ? S_FALSE : E_FAIL;
}

HRESULT FilterGraph::IsFormatSupported(const GUID* pFormat) {
    if (!pFormat) return E_POINTER;
    if (*pFormat == TIME_FORMAT_MEDIA_TIME) return S_OK;
    // Another format only where every sink's stream can be addressed in it.
    auto seekers = SinkSeekers();
    // Without this test the loop below would not run, and a graph with no seekers would accept any
    // format.
    if (seekers.empty()) return S_FALSE;
    for (const CComPtr<IMediaSeeking>& ms : seekers)
        if (ms->IsFormatSupported(pFormat) != S_OK) return S_FALSE;
    return S_OK;
}

HRESULT FilterGraph::QueryPreferredFormat(GUID* pFormat) {
    if (!pFormat) return E_POINTER;
    *pFormat = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT FilterGraph::GetTimeFormat(GUID* pFormat) {
    if (!pFormat) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    *pFormat = m_timeFormat;
    return S_OK;
}

HRESULT FilterGraph::IsUsingTimeFormat(const GUID* pFormat) {
    if (!pFormat) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    return *pFormat == m_timeFormat ? S_OK : S_FALSE;
}

HRESULT FilterGraph::SetTimeFormat(const GUID* pFormat) {
    if (!pFormat) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    if (m_state == State_Running) return VFW_E_WRONG_STATE;
    if (*pFormat == m_timeFormat) return S_OK;
    // SinkSeekers takes m_csGraph again on this thread, so the lock has to be recursive.
    if (IsFormatSupported(pFormat) != S_OK) return E_INVALIDARG;
    // Every sink changes, or none: the ones already changed go back when one refuses.
    auto seekers = SinkSeekers();
    for (size_t i = 0; i < seekers.size(); ++i) {
        HRESULT hr = seekers[i]->SetTimeFormat(pFormat);
        // A sink may refuse media time without stopping the change, because the graph accepts that
        // format whatever its sinks say.
        if (FAILED(hr) && *pFormat != TIME_FORMAT_MEDIA_TIME) {
            for (size_t j = 0; j < i; ++j)
                seekers[j]->SetTimeFormat(&m_timeFormat);
            return hr;
        }
    }
    // Assigned last, because the rollback above still needs the old format.
    m_timeFormat = *pFormat;
    return S_OK;
}

HRESULT FilterGraph::GetDuration(LONGLONG* pDuration) {
    return combine(SinkSeekers(), pDuration, true,
                   [](IMediaSeeking* ms, LONGLONG* v) { return ms->GetDuration(v); });
}

HRESULT FilterGraph::GetStopPosition(LONGLONG* pStop) {
    return combine(SinkSeekers(), pStop, true,
                   [](IMediaSeeking* ms, LONGLONG* v) { return ms->GetStopPosition(v); });
}

HRESULT FilterGraph::GetCurrentPosition(LONGLONG* pCurrent) {
    // The stream is as far as its slowest sink.
    return combine(SinkSeekers(), pCurrent, false,
                   [](IMediaSeeking* ms, LONGLONG* v) { return ms->GetCurrentPosition(v); });
}

HRESULT FilterGraph::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                       const GUID* pSourceFormat) {
    if (!pTarget) return E_POINTER;
    GUID current;
    GetTimeFormat(&current);
    // A null format means the graph's current one, for either side.
    GUID target = pTargetFormat ? *pTargetFormat : current, source = pSourceFormat ? *pSourceFormat : current;
    if (target == source) {
        *pTarget = Source;
        return S_OK;
    }
    HRESULT hr = E_NOTIMPL;
    for (const CComPtr<IMediaSeeking>& ms : SinkSeekers()) {
        // The first sink able to convert decides. If none can, the last failure is returned, or
        // E_NOTIMPL when there are no seekers.
        hr = ms->ConvertTimeFormat(pTarget, &target, Source, &source);
        if (SUCCEEDED(hr)) return hr;
    }
    return hr;
}

HRESULT FilterGraph::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                  DWORD dwStopFlags) {
    auto seekers = SinkSeekers();
    if (seekers.empty()) return E_NOTIMPL;
    HRESULT result = S_OK;
    for (const CComPtr<IMediaSeeking>& ms : seekers) {
        // Fresh copies for each sink: one that writes back through its pointers changes neither
        // what the next sink receives nor the caller's values.
        LONGLONG current = pCurrent ? *pCurrent : 0, stop = pStop ? *pStop : 0;
        HRESULT hr = ms->SetPositions(pCurrent ? &current : nullptr, dwCurrentFlags, pStop ? &stop : nullptr,
                                      dwStopFlags);
        // A failure does not end the loop; the remaining sinks are still positioned.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}

HRESULT FilterGraph::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
    HRESULT hr = S_OK;
    if (pCurrent) hr = GetCurrentPosition(pCurrent);
    // The stop position is asked for only if the current one, when wanted, was obtained. Two null
    // pointers give S_OK.
    if (SUCCEEDED(hr) && pStop) hr = GetStopPosition(pStop);
    return hr;
}

HRESULT FilterGraph::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
    if (pEarliest) *pEarliest = 0;
    // The whole stream counts as available, from 0 to its duration.
    if (pLatest) return GetDuration(pLatest);
    return S_OK;
}

HRESULT FilterGraph::SetRate(double dRate) {
    // Only zero is refused here; a negative rate is left for the sinks to judge.
    if (dRate == 0.0) return E_INVALIDARG;
    auto seekers = SinkSeekers();
    if (seekers.empty()) return E_NOTIMPL;
    HRESULT result = S_OK;
    for (const CComPtr<IMediaSeeking>& ms : seekers) {
        HRESULT hr = ms->SetRate(dRate);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}

HRESULT FilterGraph::GetRate(double* pdRate) {
    if (!pdRate) return E_POINTER;
    // The first sink that answers speaks for all, as SetRate sends every sink the same rate. With
    // no answer the rate is reported as 1.0.
    for (const CComPtr<IMediaSeeking>& ms : SinkSeekers())
        if (ms->GetRate(pdRate) == S_OK) return S_OK;
    *pdRate = 1.0;
    return S_OK;
}

HRESULT FilterGraph::GetPreroll(LONGLONG* pllPreroll) {
    if (!pllPreroll) return E_POINTER;
    *pllPreroll = 0;
    return S_OK;
}
