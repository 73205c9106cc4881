// The filter list and the connections of the filter graph manager.
#include "dshow/filtergraph.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "com/devenum.h"
#include "com/enumsnapshot.h"

namespace {

// A pin that does not answer counts as an input, the value dir starts with.
PIN_DIRECTION directionOf(IPin* pin) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    pin->QueryDirection(&dir);
    return dir;
}

bool isConnected(IPin* pin) {
    CComPtr<IPin> peer;
    return SUCCEEDED(pin->ConnectedTo(&peer)) && peer;
}

// Collects the pins first, each with a reference, so that callers can connect and disconnect them
// without an enumerator open on the filter. Empty when the filter gives no enumerator.
std::vector<CComPtr<IPin>> pinsOf(IBaseFilter* f) {
    std::vector<CComPtr<IPin>> pins;
    CComPtr<IEnumPins> e;
    if (FAILED(f->EnumPins(&e)) || !e) return pins;
    for (;;) {
        CComPtr<IPin> pin;
        if (e->Next(1, &pin, nullptr) != S_OK) break;
        pins.push_back(pin);
    }
    return pins;
}

HRESULT createGraph(LPUNKNOWN outer, REFIID riid, LPVOID* ppv) {
    return FilterGraph::CreateInstance(outer, riid, ppv);
}

// The comma expression turns the call into a value, so that a constant's initialisation registers
// the class during static initialisation.
[[maybe_unused]] const bool s_registered = (CoRegisterClass(CLSID_FilterGraph, &createGraph), true);

} // namespace

HRESULT FilterGraph::CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // COM's rule for aggregation: the outer object must ask for IUnknown, because it needs the
    // inner object's own, non-delegating one.
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* graph = new (std::nothrow) FilterGraph(outer);
    if (!graph) return E_OUTOFMEMORY;
    // The non-delegating query is used since QueryInterface would go to the outer object. When it
    // fails, no reference has been handed out and the graph is deleted directly.
    HRESULT hr = graph->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete graph;
    return hr;
}

FilterGraph::FilterGraph(LPUNKNOWN outer) : CUnknown(L"Filter Graph", outer) {}

FilterGraph::~FilterGraph() {
    // Connected filters hold each other through their pins: the graph breaks every connection
    // before it lets its filters go.
    StopLocked();
    // Two passes: a filter's peer may stand later in the list, so no filter is released until all
    // of them are disconnected.
    for (const Entry& e : m_filters)
        DisconnectAll(e.filter);
    for (const Entry& e : m_filters) {
        e.filter->JoinFilterGraph(nullptr, nullptr);
        e.filter->Release();
    }
}

// Base interfaces are answered with the pointer of the interface derived from them. The casts
// matter because each inherited interface has its own place in the object.
HRESULT FilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
        return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    if (riid == IID_IMediaControl) return GetInterface(static_cast<IMediaControl*>(this), ppv);
    if (riid == IID_IMediaEventEx || riid == IID_IMediaEvent)
        return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
    if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
    if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    if (riid == IID_IVideoFrameStep) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
    if (riid == IID_IPersistStream || riid == IID_IPersist)
        return GetInterface(static_cast<IPersistStream*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

bool FilterGraph::Contains(IBaseFilter* f) const {
    return std::any_of(m_filters.begin(), m_filters.end(), [f](const Entry& e) { return e.filter == f; });
}

// The result carries no reference and holds only while the filter stays in the list, so callers
// keep m_csGraph. A pin without an owner gives null, as the list holds no null filter.
IBaseFilter* FilterGraph::OwnerInGraph(IPin* pin) const {
    PIN_INFO info = {};
    if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
    IBaseFilter* owner = info.pFilter;
    if (owner) owner->Release(); // the graph's own reference keeps it
    return Contains(owner) ? owner : nullptr;
}

// Finds a free name, comparing case-sensitively. If "Source" is taken, the result is "Source 0001"
// with VFW_S_DUPLICATE_NAME; without a given name it is "Filter", then "Filter 0001", both with
// S_OK. After 9999 taken numbers it fails with an empty name.
std::wstring FilterGraph::UniqueName(LPCWSTR pName, HRESULT* phr) const {
    bool given = pName && *pName;
    std::wstring base = given ? pName : L"Filter";
    if (base.size() > MAX_FILTER_NAME - 1) base.resize(MAX_FILTER_NAME - 1);
    auto taken = [this](const std::wstring& n) {
        return std::any_of(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.name == n; });
    };
    *phr = S_OK;
    if (!taken(base)) return base;
    // The suffix is a space and four digits, so the stem gives up five characters and the whole
    // still leaves room for the terminating zero.
    std::wstring stem = base.substr(0, MAX_FILTER_NAME - 1 - 5);
    for (int i = 1; i <= 9999; ++i) {
        wchar_t suffix[8];
        std::swprintf(suffix, 8, L" %04d", i);
        std::wstring candidate = stem + suffix;
        if (!taken(candidate)) {
            *phr = given ? VFW_S_DUPLICATE_NAME : S_OK;
            return candidate;
        }
    }
    *phr = VFW_E_DUPLICATE_NAME;
    return L"";
}

// The filter is listed before it is told of the graph, so a call back into the graph from
// JoinFilterGraph already finds it. A refusal takes the entry and its reference back. On success
// the naming result is returned, which may be VFW_S_DUPLICATE_NAME: test with SUCCEEDED, not
// against S_OK.
HRESULT FilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
    if (!pFilter) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    if (Contains(pFilter)) return E_INVALIDARG;
    HRESULT hrName;
    std::wstring name = UniqueName(pName, &hrName);
    if (FAILED(hrName)) return hrName;
    pFilter->AddRef();
    m_filters.push_back({pFilter, name});
    HRESULT hr = pFilter->JoinFilterGraph(this, name.c_str());
    if (FAILED(hr)) {
        m_filters.pop_back();
        pFilter->Release();
        return hr;
    }
    m_bDirty = true;
    return hrName;
}

// IPin::Disconnect ends only its own side of a connection, so the peer is disconnected as well.
// Results are ignored: an unconnected pin has nothing to undo.
void FilterGraph::DisconnectAll(IBaseFilter* f) {
    for (CComPtr<IPin>& pin : pinsOf(f)) {
        CComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) peer->Disconnect();
        pin->Disconnect();
    }
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* pFilter) {
    if (!pFilter) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    auto it =
        std::find_if(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.filter == pFilter; });
    if (it == m_filters.end()) return VFW_E_NOT_FOUND;
    // Pins can only be disconnected while their filters are stopped.
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    DisconnectAll(pFilter);
    pFilter->JoinFilterGraph(nullptr, nullptr);
    m_filters.erase(it);
    // Comes last, because this may be the filter's final reference.
    pFilter->Release();
    m_bDirty = true;
    return S_OK;
}

// The enumerator is given a copy of the list with its own references, so filters added or removed
// later do not disturb a walk in progress.
HRESULT FilterGraph::EnumFilters(IEnumFilters** ppEnum) {
    if (!ppEnum) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    std::vector<CComPtr<IBaseFilter>> filters;
    for (const Entry& e : m_filters)
        filters.emplace_back(e.filter);
    return CEnumSnapshot<IEnumFilters, IBaseFilter>::Create(std::move(filters), ppEnum);
}

HRESULT FilterGraph::FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) {
    if (!pName || !ppFilter) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    for (const Entry& e : m_filters)
        if (e.name == pName) {
            *ppFilter = e.filter;
            // The caller receives a reference and must release it.
            e.filter->AddRef();
            return S_OK;
        }
    *ppFilter = nullptr;
    return VFW_E_NOT_FOUND;
}

// Connect tells a caller's mistake from a failed negotiation by the codes of these checks, so a
// new check here needs its code added there. A null pmt leaves the media type to the pins.
HRESULT FilterGraph::ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) {
    if (!ppinOut || !ppinIn) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    if (!OwnerInGraph(ppinOut) || !OwnerInGraph(ppinIn)) return VFW_E_NOT_IN_GRAPH;
    if (directionOf(ppinOut) != PINDIR_OUTPUT || directionOf(ppinIn) != PINDIR_INPUT)
        return VFW_E_INVALID_DIRECTION;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (isConnected(ppinOut) || isConnected(ppinIn)) return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = ppinOut->Connect(ppinIn, pmt);
    if (SUCCEEDED(hr)) m_bDirty = true;
    return hr;
}

// The converter must already be in the graph, or ConnectDirect refuses its pins. Its input is
// connected first, since the types a converter offers on its output usually depend on it.
bool FilterGraph::ConnectThrough(IPin* out, IBaseFilter* converter, IPin* in) {
    std::vector<CComPtr<IPin>> pins = pinsOf(converter);
    for (CComPtr<IPin>& cin : pins) {
        if (directionOf(cin) != PINDIR_INPUT || isConnected(cin)) continue;
        if (FAILED(ConnectDirect(out, cin, nullptr))) continue;
        for (CComPtr<IPin>& cout : pins) {
            if (directionOf(cout) != PINDIR_OUTPUT || isConnected(cout)) continue;
            if (SUCCEEDED(ConnectDirect(cout, in, nullptr))) return true;
        }
        // No output reached the target: both ends of the input connection are undone, so that out
        // is free for the next input pin or the next converter.
        out->Disconnect();
        cin->Disconnect();
    }
    return false;
}

// Tries the direct connection, then one converter at a time; chains of several are not built. The
// lock stays held while ConnectDirect, AddFilter and RemoveFilter take it again, which the
// re-entrant critical section allows.
HRESULT FilterGraph::Connect(IPin* ppinOut, IPin* ppinIn) {
    CAutoLock lock(&m_csGraph);
    HRESULT hr = ConnectDirect(ppinOut, ppinIn, nullptr);
    if (SUCCEEDED(hr)) return hr;
    // Mistakes of the caller: no converter can mend them.
    if (hr == E_POINTER || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_INVALID_DIRECTION ||
        hr == VFW_E_NOT_STOPPED || hr == VFW_E_ALREADY_CONNECTED)
        return hr;

    std::vector<DeviceInfo> candidates = Platform_EnumDevices(CLSID_LegacyAmFilterCategory);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const DeviceInfo& d) { return d.merit <= DWORD(MERIT_DO_NOT_USE); }),
                     candidates.end());
    // Highest merit first; the stable sort keeps the enumeration order among equal merits.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DeviceInfo& a, const DeviceInfo& b) { return a.merit > b.merit; });
    for (const DeviceInfo& d : candidates) {
        CComPtr<IBaseFilter> converter;
        if (FAILED(CoCreateInstance(d.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&converter))) ||
            !converter)
            continue;
        if (FAILED(AddFilter(converter, d.friendlyName.c_str()))) continue;
        // On success the graph's own reference keeps the converter after the local pointer goes.
        if (ConnectThrough(ppinOut, converter, ppinIn)) return S_OK;
        RemoveFilter(converter);
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Reconnect(IPin*) {
    return E_NOTIMPL;
}

// Only the given pin is disconnected; the caller does the same for its peer. The graph counts as
// changed only on S_OK, as S_FALSE means the pin was not connected.
HRESULT FilterGraph::Disconnect(IPin* ppin) {
    if (!ppin) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    HRESULT hr = ppin->Disconnect();
    if (hr == S_OK) m_bDirty = true;
    return hr;
}

HRESULT FilterGraph::SetDefaultSyncSource() {
    return S_OK;
}
HRESULT FilterGraph::RenderFile(LPCWSTR, LPCWSTR) {
    return E_NOTIMPL;
}
HRESULT FilterGraph::AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter** ppFilter) {
    // Cleared so that the caller does not use or release a stale pointer.
    if (ppFilter) *ppFilter = nullptr;
    return E_NOTIMPL;
}
HRESULT FilterGraph::SetLogFile(DWORD_PTR) {
    return S_OK;
}
HRESULT FilterGraph::Abort() {
    return S_OK;
}
HRESULT FilterGraph::ShouldOperationContinue() {
    return S_OK;
}

// A depth-first walk that appends a filter after everything its outputs reach. For Source ->
// Converter -> Renderer it gives Renderer, Converter, Source, whatever order they were added in.
// The pointers carry no references.
std::vector<IBaseFilter*> FilterGraph::DownstreamFirst() const {
    std::vector<IBaseFilter*> order;
    std::set<IBaseFilter*> visited;
    auto visit = [&](auto&& self, IBaseFilter* f) -> void {
        // Marked before its outputs are followed, so a filter reached by two paths is listed once
        // and a loop of connections ends.
        if (!visited.insert(f).second) return;
        for (CComPtr<IPin>& pin : pinsOf(f)) {
            if (directionOf(pin) != PINDIR_OUTPUT) continue;
            CComPtr<IPin> peer;
            if (FAILED(pin->ConnectedTo(&peer)) || !peer) continue;
            if (IBaseFilter* down = OwnerInGraph(peer)) self(self, down);
        }
        order.push_back(f);
    };
    for (const Entry& e : m_filters)
        visit(visit, e.filter);
    return order;
}

// Unconnected filters do not count: with two connected renderers and a third left loose, the
// result has two entries.
std::vector<IBaseFilter*> FilterGraph::Sinks() const {
    std::vector<IBaseFilter*> sinks;
    for (const Entry& e : m_filters) {
        bool input = false, output = false;
        for (CComPtr<IPin>& pin : pinsOf(e.filter)) {
            if (!isConnected(pin)) continue;
            (directionOf(pin) == PINDIR_INPUT ? input : output) = true;
        }
        if (input && !output) sinks.push_back(e.filter);
    }
    return sinks;
}
