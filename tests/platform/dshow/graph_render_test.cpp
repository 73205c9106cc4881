// IGraphBuilder::Render: an output pin reaches a registered renderer that takes its stream.
#include <gtest/gtest.h>

#include "support/test_devices.h"

namespace {

// Registers a PCM-only renderer under a class id of its own, then has the graph find renderers for
// a source's output pins. The source and the graph are real objects, and rendererOf reads the name
// of the filter each pin ended up connected to. One test runs both rendered streams to completion;
// the other checks the pins that Render must turn down.
DEFINE_GUID(kAudioRendererClass, 0x5C0E7A31, 0x8B14, 0x4E2D, 0xA6, 0x19, 0x3F, 0x70, 0x1B, 0x2C, 0x44, 0x01);

HRESULT createAudioRenderer(LPUNKNOWN, REFIID riid, LPVOID* ppv) {
    CComPtr<IBaseFilter> f;
    CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Audio, MEDIASUBTYPE_PCM), &f);
    // The caller's reference comes from QueryInterface; the local one is dropped on return, so a
    // refused interface also destroys the filter.
    return f->QueryInterface(riid, ppv);
}

CComPtr<IGraphBuilder> newGraph() {
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    return g;
}

// An unconnected pin gives a readable text instead of a failure, so a mismatch shows in the
// comparison. The filter and graph pointers in the two info structures are counted and must be
// released.
std::wstring rendererOf(IPin* out) {
    CComPtr<IPin> peer;
    if (FAILED(out->ConnectedTo(&peer)) || !peer) return L"(unconnected)";
    PIN_INFO pin = {};
    peer->QueryPinInfo(&pin);
    FILTER_INFO info = {};
    pin.pFilter->QueryFilterInfo(&info);
    pin.pFilter->Release();
    if (info.pGraph) info.pGraph->Release();
    return info.achName;
}

TEST(GraphRender, EachStreamGoesToARendererOfItsType) {
    // Declared before the graph, so it is destroyed after it.
    ScopedDevice audioRenderer(CLSID_LegacyAmFilterCategory, L"Test Audio Renderer", kAudioRendererClass,
                               &createAudioRenderer, MERIT_NORMAL);
    CComPtr<IGraphBuilder> g = newGraph();
    TestStreamConfig video, audio;
    audio.mediaType = PcmType(44100, 2);
    CComPtr<IBaseFilter> src;
    TestSource::Create({video, audio}, &src);
    g->AddFilter(src, L"Source");

    EXPECT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 1)), S_OK);
    EXPECT_EQ(rendererOf(PinOf(src, PINDIR_OUTPUT, 1)), L"Test Audio Renderer");
    // The audio renderer refuses video; the Null Renderer takes it.
    EXPECT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 0)), S_OK);
    EXPECT_EQ(rendererOf(PinOf(src, PINDIR_OUTPUT, 0)), L"Null Renderer");

    CComQIPtr<IMediaControl> control(g);
    CComQIPtr<IMediaEvent> events(g);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    // The graph reports completion once every renderer has seen the end of its stream, so both
    // branches must deliver.
    EXPECT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
}

TEST(GraphRender, RefusesWhatNoRendererCanMend) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> src, sink, stranger;
    TestSource::Create({TestStreamConfig{}, TestStreamConfig{}}, &src);
    CapturingRenderer::Create(AcceptAll(), &sink);
    TestSource::Create({TestStreamConfig{}}, &stranger);
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Sink");
    ASSERT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0), nullptr), S_OK);

    EXPECT_EQ(g->Render(nullptr), E_POINTER);
    EXPECT_EQ(g->Render(PinOf(src, PINDIR_OUTPUT, 0)), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(g->Render(PinOf(sink, PINDIR_INPUT, 0)), VFW_E_INVALID_DIRECTION);
    EXPECT_EQ(g->Render(PinOf(stranger, PINDIR_OUTPUT, 0)), VFW_E_NOT_IN_GRAPH);
    CComPtr<IBaseFilter> none;
    // The refused calls must not leave a renderer behind in the graph.
    EXPECT_EQ(g->FindFilterByName(L"Null Renderer", &none), VFW_E_NOT_FOUND);
}

} // namespace
