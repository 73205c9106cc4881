// Rendering an output pin: intelligent connect to a renderer that takes its stream.
#include <algorithm>

#include "com/devenum.h"
#include "dshow/filtergraph.h"

namespace {

// The filter's first unconnected input pin when it has inputs and no output: a renderer.
CComPtr<IPin> rendererInput(IBaseFilter* f) {
    CComPtr<IPin> first;
    CComPtr<IEnumPins> e;
    if (FAILED(f->EnumPins(&e)) || !e) return nullptr;
    for (CComPtr<IPin> pin; e->Next(1, &pin, nullptr) == S_OK && pin; pin.Release()) {
        PIN_DIRECTION dir;
        if (FAILED(pin->QueryDirection(&dir)) || dir == PINDIR_OUTPUT) return nullptr;
        CComPtr<IPin> peer;
        if (!first && (FAILED(pin->ConnectedTo(&peer)) || !peer)) first = pin;
    }
    return first;
}

// The registered filters Render tries: those of the legacy filter category above
// MERIT_DO_NOT_USE, best merit first, then the Null Renderer, which takes any stream.
std::vector<DeviceInfo> renderCandidates() {
    std::vector<DeviceInfo> all = Platform_EnumDevices(CLSID_LegacyAmFilterCategory), out;
    for (const DeviceInfo& d : all)
        if (d.merit > DWORD(MERIT_DO_NOT_USE) && d.clsid != CLSID_NullRenderer) out.push_back(d);
    std::stable_sort(out.begin(), out.end(),
                     [](const DeviceInfo& a, const DeviceInfo& b) { return a.merit > b.merit; });
    for (const DeviceInfo& d : all)
        if (d.clsid == CLSID_NullRenderer) {
            out.push_back(d);
            break;
        }
    return out;
}

} // namespace

HRESULT FilterGraph::Render(IPin* ppinOut) {
    if (!ppinOut) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    if (!OwnerInGraph(ppinOut)) return VFW_E_NOT_IN_GRAPH;
    PIN_DIRECTION dir;
    if (FAILED(ppinOut->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    CComPtr<IPin> peer;
    if (SUCCEEDED(ppinOut->ConnectedTo(&peer)) && peer) return VFW_E_ALREADY_CONNECTED;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;

    for (const DeviceInfo& d : renderCandidates()) {
        CComPtr<IBaseFilter> renderer;
        if (FAILED(CoCreateInstance(d.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&renderer))) ||
            !renderer)
            continue;
        CComPtr<IPin> in = rendererInput(renderer);
        if (!in || FAILED(AddFilter(renderer, d.friendlyName.c_str()))) continue;
        // Intelligent connect, so that a converter may come between the pin and the renderer.
        if (SUCCEEDED(Connect(ppinOut, in))) return S_OK;
        RemoveFilter(renderer);
    }
    return VFW_E_CANNOT_RENDER;
}
