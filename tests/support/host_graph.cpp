/*
 * Builds a graph holding a single test source, lets an export object render its pins, and then
 * looks up, runs or inspects the result. The free functions follow a connection from an output pin
 * to the filter behind it.
 */
#include "support/host_graph.h"

#include "support/filter_names.h"
#include "support/test_filters.h"

HostGraph::HostGraph(bool withAudio, bool videoIsSound) {
    graph.CoCreateInstance(CLSID_FilterGraph);
    std::vector<TestStreamConfig> streams(1);
    streams[0].mediaType = videoIsSound ? PcmType(44100, 2) : VideoType(MEDIASUBTYPE_RGB32, 32, 32, 32);
    if (withAudio) {
        // The second stream becomes output pin 1, which is why the audio pin is looked up by that
        // index below.
        streams.emplace_back();
        streams[1].mediaType = PcmType(44100, 2);
    }
    TestSource::Create(streams, &source);
    graph->AddFilter(source, L"Host Source");
    videoPin = PinOf(source, PINDIR_OUTPUT, 0);
    if (withAudio) audioPin = PinOf(source, PINDIR_OUTPUT, 1);
}

std::vector<std::wstring> HostGraph::FilterNames() {
    return FilterNamesOf(graph);
}

CComPtr<IBaseFilter> HostGraph::Find(const wchar_t* name) {
    CComPtr<IBaseFilter> f;
    graph->FindFilterByName(name, &f);
    return f;
}

LONG HostGraph::Run() {
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    control->Run();
    LONG code = 0;
    events->WaitForCompletion(60000, &code);
    control->Stop();
    return code;
}

CComPtr<IBaseFilter> DownstreamOf(IPin* out) {
    CComPtr<IPin> in;
    // An unconnected pin makes ConnectedTo fail, so it gives null just as a null pin does.
    if (!out || FAILED(out->ConnectedTo(&in))) return nullptr;
    PIN_INFO info;
    in->QueryPinInfo(&info);
    CComPtr<IBaseFilter> f;
    // QueryPinInfo returns the filter with a reference added; Attach takes that one over.
    f.Attach(info.pFilter);
    return f;
}

HRESULT HostGraph::Export(ExportSettings& s) {
    COrvant* e = QV_CreateExportObject(&s);
    if (!e) return E_FAIL;
    HRESULT hr = e->RenderPins(graph, videoPin, audioPin);
    e->Release();
    return hr;
}

std::wstring JoinedInput(IPin* out) {
    CComPtr<IPin> to;
    if (!out || out->ConnectedTo(&to) != S_OK) return L"";
    PIN_INFO pin = {};
    to->QueryPinInfo(&pin);
    CComPtr<IBaseFilter> owner;
    owner.Attach(pin.pFilter);
    FILTER_INFO filter = {};
    if (owner) owner->QueryFilterInfo(&filter);
    // QueryFilterInfo adds a reference to the graph, and only the name is needed here.
    if (filter.pGraph) filter.pGraph->Release();
    return std::wstring(filter.achName) + L"/" + pin.achName;
}
