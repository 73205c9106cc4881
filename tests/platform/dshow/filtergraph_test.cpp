// The filter graph manager: its filter list, direct and intelligent connection, its events.
#include <gtest/gtest.h>

#include "support/filter_names.h"
#include "support/test_filters.h"

namespace {

// Drives the COM filter graph through its public interfaces with test filters in place of real
// devices. A typical test builds a fresh graph, adds a source and a capturing renderer, connects
// their pins, runs the graph and compares the samples and events that come out. Filters must be in
// the graph before their pins can be connected, and connections can be undone only while the graph
// is stopped. The test keeps its own references to the filters, so it can still question them
// after the graph has let them go. kWait is the limit in milliseconds for each blocking wait.
constexpr int kWait = 10000;

// Uses EXPECT rather than ASSERT because gtest's fatal checks need a function that returns void.
// On failure the caller therefore gets a null pointer.
CComPtr<IGraphBuilder> newGraph() {
    CComPtr<IGraphBuilder> g;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&g)),
              S_OK);
    return g;
}

TEST(FilterGraph, IsCreatedWithItsInterfaces) {
    CComPtr<IGraphBuilder> g = newGraph();
    ASSERT_TRUE(g);
    EXPECT_TRUE(CComQIPtr<IFilterGraph>(g));
    EXPECT_TRUE(CComQIPtr<IMediaControl>(g));
    EXPECT_TRUE(CComQIPtr<IMediaEvent>(g));
    EXPECT_TRUE(CComQIPtr<IMediaEventEx>(g));
    EXPECT_TRUE(CComQIPtr<IMediaEventSink>(g));
    EXPECT_TRUE(CComQIPtr<IMediaSeeking>(g));
    // Compares the IUnknown of both pointers, which COM requires to be the same for each interface
    // of one object.
    EXPECT_TRUE(g.IsEqualObject(CComQIPtr<IMediaControl>(g)));
    CComPtr<IUnknown> aggregated;
    // Passing an outer object asks for aggregation, which the graph's class refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, g, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
}

TEST(FilterGraph, DisplayNamesAreUnique) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> a, b, c, d, e;
    LayoutFilter::Create(LayoutFilter::Pins({}), &a);
    LayoutFilter::Create(LayoutFilter::Pins({}), &b);
    LayoutFilter::Create(LayoutFilter::Pins({}), &c);
    LayoutFilter::Create(LayoutFilter::Pins({}), &d);
    LayoutFilter::Create(LayoutFilter::Pins({}), &e);
    // The duplicate name is a success code: the filter joins the graph under a name with a counter
    // added, so the second "Muxer" becomes "Muxer 0001" and the third "Muxer 0002". A null name
    // gives "Filter".
    EXPECT_EQ(g->AddFilter(a, L"Muxer"), S_OK);
    EXPECT_EQ(g->AddFilter(b, L"Muxer"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(g->AddFilter(c, L"Muxer"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(g->AddFilter(d, nullptr), S_OK);
    EXPECT_EQ(g->AddFilter(nullptr, L"Nothing"), E_POINTER);
    // A filter can be in the graph once; a different name does not make it a new entry.
    EXPECT_EQ(g->AddFilter(a, L"Again"), E_INVALIDARG);
    std::wstring longName(200, L'x');
    EXPECT_EQ(g->AddFilter(e, longName.c_str()), S_OK);
    // MAX_FILTER_NAME counts the terminating null, so the 200 characters are cut to one less than
    // the constant.
    EXPECT_EQ(FilterName(e).size(), size_t(MAX_FILTER_NAME - 1));
    EXPECT_EQ(FilterNamesOf(g), (std::vector<std::wstring>{L"Muxer", L"Muxer 0001", L"Muxer 0002", L"Filter",
                                                           std::wstring(MAX_FILTER_NAME - 1, L'x')}));

    CComPtr<IBaseFilter> found;
    ASSERT_EQ(g->FindFilterByName(L"Muxer 0001", &found), S_OK);
    EXPECT_EQ(found, b);
    // CComPtr's address operator asserts that the pointer is empty, so it has to be released
    // before it can receive another result.
    found.Release();
    // The lookup is case-sensitive, and a miss leaves the output null.
    EXPECT_EQ(g->FindFilterByName(L"muxer", &found), VFW_E_NOT_FOUND);
    EXPECT_EQ(found, nullptr);

    FILTER_INFO info = {};
    a->QueryFilterInfo(&info);
    EXPECT_TRUE(CComPtr<IFilterGraph>(info.pGraph).IsEqualObject(g));
    // QueryFilterInfo hands out a counted graph pointer. The temporary CComPtr above took and
    // dropped a reference of its own, so this one must still be given back.
    info.pGraph->Release();
}

TEST(FilterGraph, RemoveFilterBreaksItsConnections) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> src, sink, stranger;
    TestSource::Create({TestStreamConfig{}}, &src);
    CapturingRenderer::Create(AcceptAll(), &sink);
    LayoutFilter::Create(LayoutFilter::Pins({}), &stranger);
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Sink");
    CComPtr<IPin> out = PinOf(src, PINDIR_OUTPUT, 0), in = PinOf(sink, PINDIR_INPUT, 0);
    ASSERT_EQ(g->ConnectDirect(out, in, nullptr), S_OK);

    EXPECT_EQ(g->RemoveFilter(stranger), VFW_E_NOT_FOUND);
    EXPECT_EQ(g->RemoveFilter(nullptr), E_POINTER);
    ASSERT_EQ(g->RemoveFilter(sink), S_OK);
    CComPtr<IPin> peer;
    // Both ends must report the break: a pin that still held its peer would keep a removed filter
    // tied to the graph.
    EXPECT_EQ(out->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(in->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    FILTER_INFO info = {};
    sink->QueryFilterInfo(&info);
    // A removed filter no longer knows a graph, so there is no reference to release here.
    EXPECT_EQ(info.pGraph, nullptr);
    EXPECT_EQ(FilterNamesOf(g), std::vector<std::wstring>{L"Source"});
}

// The refusals come first and must leave both pins unconnected, since the successful connection
// further down uses the same pins.
TEST(FilterGraph, ConnectDirectRefusals) {
    CComPtr<IGraphBuilder> g = newGraph();
    TestStreamConfig rgb24;
    rgb24.mediaType = VideoType(MEDIASUBTYPE_RGB24, 8, 8, 24);
    CComPtr<IBaseFilter> src, sink, outside;
    TestSource::Create({TestStreamConfig{}, rgb24}, &src);
    CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), &sink);
    CapturingRenderer::Create(AcceptAll(), &outside);
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Sink");
    CComPtr<IPin> rgb32Out = PinOf(src, PINDIR_OUTPUT, 0), rgb24Out = PinOf(src, PINDIR_OUTPUT, 1);
    CComPtr<IPin> in = PinOf(sink, PINDIR_INPUT, 0);

    EXPECT_EQ(g->ConnectDirect(nullptr, in, nullptr), E_POINTER);
    EXPECT_EQ(g->ConnectDirect(in, rgb32Out, nullptr), VFW_E_INVALID_DIRECTION);
    EXPECT_EQ(g->ConnectDirect(rgb32Out, PinOf(outside, PINDIR_INPUT, 0), nullptr), VFW_E_NOT_IN_GRAPH);
    // With no type given, the types the output offers are tried, and none suits the RGB32 sink.
    // With a complete type given, as below, the answer is that this very type was not accepted.
    EXPECT_EQ(g->ConnectDirect(rgb24Out, in, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    CMediaType rgb24Type = VideoType(MEDIASUBTYPE_RGB24, 8, 8, 24);
    EXPECT_EQ(g->ConnectDirect(rgb24Out, in, &rgb24Type), VFW_E_TYPE_NOT_ACCEPTED);

    // A partial type picks among the offered ones.
    CMediaType audioOnly(&MEDIATYPE_Audio);
    EXPECT_EQ(g->ConnectDirect(rgb32Out, in, &audioOnly), VFW_E_NO_ACCEPTABLE_TYPES);
    // Only the major type is set. The connection fills in the rest from the source's own offer,
    // which is 16 x 16 RGB32 here.
    CMediaType videoOnly(&MEDIATYPE_Video);
    ASSERT_EQ(g->ConnectDirect(rgb32Out, in, &videoOnly), S_OK);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(in->ConnectionMediaType(&mt), S_OK);
    EXPECT_TRUE(CMediaType(mt) == VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32));
    // ConnectionMediaType allocates the format block, and the caller frees it.
    FreeMediaType(mt);

    EXPECT_EQ(g->ConnectDirect(rgb32Out, in, nullptr), VFW_E_ALREADY_CONNECTED);
    // One connected end is enough to refuse: this output is still free, but the input is taken.
    EXPECT_EQ(g->ConnectDirect(rgb24Out, in, nullptr), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(g->Connect(rgb24Out, in), VFW_E_ALREADY_CONNECTED);

    CComQIPtr<IMediaControl> control(g);
    // Paused already counts as not stopped, so neither the connection nor the filter list may lose
    // this sink until Stop.
    ASSERT_EQ(control->Pause(), S_OK);
    EXPECT_EQ(g->Disconnect(in), VFW_E_NOT_STOPPED);
    EXPECT_EQ(g->RemoveFilter(sink), VFW_E_NOT_STOPPED);
    control->Stop();
    EXPECT_EQ(g->Disconnect(in), S_OK);
    // Disconnecting a pin that is already free is no error, but S_FALSE tells that nothing was
    // done.
    EXPECT_EQ(g->Disconnect(in), S_FALSE);
}

TEST(FilterGraph, IntelligentConnectInsertsTheColourConverter) {
    CComPtr<IGraphBuilder> g = newGraph();
    // 2 x 2 bottom-up RGB24: rows of 6 bytes padded to 8.
    const BYTE frame[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    TestStreamConfig rgb24;
    rgb24.mediaType = VideoType(MEDIASUBTYPE_RGB24, 2, 2, 24);
    rgb24.sampleCount = 2;
    rgb24.fill = [&](IMediaSample* s, int) {
        BYTE* p;
        s->GetPointer(&p);
        std::memcpy(p, frame, sizeof frame);
        return s->SetActualDataLength(sizeof frame);
    };
    CComPtr<IBaseFilter> src, sink;
    TestSource::Create({rgb24}, &src);
    // The raw pointer holds no reference; it stays valid as long as sink does.
    CapturingRenderer* r = CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), &sink);
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Sink");
    // The source offers RGB24 and the sink takes RGB32 alone, so the two cannot be joined without
    // a filter in between.
    ASSERT_EQ(g->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0)), S_OK);
    EXPECT_EQ(FilterNamesOf(g), (std::vector<std::wstring>{L"Source", L"Sink", L"Color Space Converter"}));
    CMediaType type = r->ConnectedType();
    ASSERT_EQ(*type.FormatType(), FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(type.Format());
    // The size is unchanged and the height positive, which means the converted image is bottom-up
    // like the input.
    EXPECT_EQ(vih->bmiHeader.biWidth, 2);
    EXPECT_EQ(vih->bmiHeader.biHeight, 2);
    EXPECT_EQ(vih->bmiHeader.biBitCount, 32);

    CComQIPtr<IMediaControl> control(g);
    CComQIPtr<IMediaEventEx> events(g);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(kWait, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
    std::vector<CapturedSample> got = r->Samples();
    ASSERT_EQ(got.size(), 2u);
    // Each three-byte pixel gains a zero fourth byte and the two padding bytes of each row are
    // gone: 1 2 3 4 5 6 0 0 becomes 1 2 3 0 4 5 6 0. The row order stays, as both sides are
    // bottom-up.
    EXPECT_EQ(got[0].data, (std::vector<BYTE>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}));
    // Times are in 100-ns units, so the second sample starts at 40 ms, and its time has passed
    // through the converter.
    EXPECT_EQ(got[1].start, 400000);
}

// A 4 x 2 frame takes 16 bytes as YUY2 (two per pixel) and 12 as I420 or IYUV (eight lumas, two U,
// two V). The last case delivers 4 bytes of the 16 and must end the stream with an error.
TEST(FilterGraph, ConvertedYuvStreamsRunAndShortFramesAbort) {
    struct Case {
        GUID subtype;
        WORD bits;
        LONG length; // bytes each sample carries
        LONG expectCode;
    } cases[] = {
        {MEDIASUBTYPE_YUY2, 16, 4 * 2 * 2, EC_COMPLETE},
        {MEDIASUBTYPE_I420, 12, 12, EC_COMPLETE},
        {MEDIASUBTYPE_IYUV, 12, 12, EC_COMPLETE},
        {MEDIASUBTYPE_YUY2, 16, 4, EC_ERRORABORT},
    };
    for (const Case& c : cases) {
        CComPtr<IGraphBuilder> g = newGraph();
        TestStreamConfig yuv;
        yuv.mediaType = VideoType(c.subtype, 4, 2, c.bits);
        yuv.sampleCount = 3;
        yuv.fill = [&](IMediaSample* s, int) {
            BYTE* p;
            s->GetPointer(&p);
            // The whole buffer is filled whatever the case, so a short frame differs only in the
            // length it declares.
            std::memset(p, 128, size_t(s->GetSize()));
            return s->SetActualDataLength(c.length);
        };
        CComPtr<IBaseFilter> src, sink;
        TestSource::Create({yuv}, &src);
        CapturingRenderer* r =
            CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), &sink);
        g->AddFilter(src, L"Source");
        g->AddFilter(sink, L"Sink");
        ASSERT_EQ(g->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0)), S_OK);
        CComQIPtr<IMediaControl> control(g);
        CComQIPtr<IMediaEventEx> events(g);
        ASSERT_EQ(control->Run(), S_OK);
        LONG code = 0;
        // The wait succeeds for an abort as well as for a completion; the code tells which one
        // ended the run.
        ASSERT_EQ(events->WaitForCompletion(kWait, &code), S_OK);
        EXPECT_EQ(code, c.expectCode);
        control->Stop();
        if (c.expectCode == EC_COMPLETE) {
            ASSERT_EQ(r->SampleCount(), 3u);
            EXPECT_EQ(r->Samples()[0].data.size(), 4u * 2 * 4);
            // Video levels are stretched to the full range: (128 - 16) * 255 / 219 is about 130.4,
            // which gives 130.
            EXPECT_EQ(r->Samples()[0].data[0], 130); // Y 128 with neutral chroma: a mid grey
        } else {
            EXPECT_EQ(r->SampleCount(), 0u);
        }
    }
}

TEST(FilterGraph, IntelligentConnectRefusesWhenNothingFits) {
    CComPtr<IGraphBuilder> g = newGraph();
    TestStreamConfig audio;
    audio.mediaType = PcmType(44100, 2);
    CComPtr<IBaseFilter> src, sink;
    TestSource::Create({audio}, &src);
    CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), &sink);
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Sink");
    EXPECT_EQ(g->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0)), VFW_E_CANNOT_CONNECT);
    // The converters that were tried are gone again.
    EXPECT_EQ(FilterNamesOf(g), (std::vector<std::wstring>{L"Source", L"Sink"}));
    // The failed attempt must not leave the output joined to one of the converters tried.
    CComPtr<IPin> peer;
    EXPECT_EQ(PinOf(src, PINDIR_OUTPUT, 0)->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
}

TEST(FilterGraph, AbortsReachTheApplicationAtOnce) {
    for (LONG abort : {EC_USERABORT, EC_ERRORABORT}) {
        CComPtr<IGraphBuilder> g = newGraph();
        TestStreamConfig endless;
        // An endless source sends no end of stream, so the abort is what ends the wait below.
        endless.sampleCount = -1;
        CComPtr<IBaseFilter> src, sink;
        TestSource::Create({endless}, &src);
        CapturingRenderer* r = CapturingRenderer::Create(AcceptAll(), &sink);
        g->AddFilter(src, L"Source");
        g->AddFilter(sink, L"Sink");
        ASSERT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0), nullptr),
                  S_OK);
        CComQIPtr<IMediaControl> control(g);
        CComQIPtr<IMediaEventEx> events(g);
        LONG code = 0;
        // A graph that has not been run cannot complete, which is a different answer from the
        // timeout (E_ABORT) that a running graph gives below.
        EXPECT_EQ(events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);
        ASSERT_EQ(control->Run(), S_OK);
        ASSERT_TRUE(r->WaitForSamples(1, kWait));
        EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
        r->NotifyEvent(abort, E_FAIL, 0);
        ASSERT_EQ(events->WaitForCompletion(kWait, &code), S_OK);
        EXPECT_EQ(code, abort);
        LONG ev;
        LONG_PTR p1, p2;
        // Waiting for the completion does not take the event out of the queue; the application can
        // still read it once, with its parameters.
        ASSERT_EQ(events->GetEvent(&ev, &p1, &p2, 0), S_OK);
        EXPECT_EQ(ev, abort);
        EXPECT_EQ(HRESULT(p1), E_FAIL);
        EXPECT_EQ(events->GetEvent(&ev, &p1, &p2, 0), E_ABORT);
        control->Stop();
    }
}

TEST(FilterGraph, EventsCanBePassedThroughOrSilenced) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> sink;
    CapturingRenderer* r = CapturingRenderer::Create(AcceptAll(), &sink);
    g->AddFilter(sink, L"Sink");
    CComQIPtr<IMediaEventEx> events(g);
    LONG ev;
    LONG_PTR p1, p2;
    // Own event codes travel as they are.
    r->NotifyEvent(EC_USER + 1, 7, 8);
    ASSERT_EQ(events->GetEvent(&ev, &p1, &p2, 0), S_OK);
    EXPECT_EQ(ev, EC_USER + 1);
    EXPECT_EQ(p1, 7);
    EXPECT_EQ(p2, 8);
    // Without default handling each completion arrives with its filter.
    ASSERT_EQ(events->CancelDefaultHandling(EC_COMPLETE), S_OK);
    r->NotifyEvent(EC_COMPLETE, S_OK, 0);
    ASSERT_EQ(events->GetEvent(&ev, &p1, &p2, 0), S_OK);
    EXPECT_EQ(ev, EC_COMPLETE);
    // The event was sent with 0 as its second parameter, yet it arrives carrying the IBaseFilter
    // pointer of its sender.
    EXPECT_EQ(p2, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(sink)));
    // With notification off, events are dropped rather than queued, so the read finds nothing. 5
    // is not a valid flag value.
    ASSERT_EQ(events->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY), S_OK);
    r->NotifyEvent(EC_USER, 0, 0);
    EXPECT_EQ(events->GetEvent(&ev, &p1, &p2, 0), E_ABORT);
    EXPECT_EQ(events->SetNotifyFlags(5), E_INVALIDARG);
    // Outside a graph there is nobody to tell.
    g->RemoveFilter(sink);
    EXPECT_EQ(r->NotifyEvent(EC_USER, 0, 0), E_NOTIMPL);
}

// The filters are declared outside the inner block so that they outlive the graph, which loses its
// last reference at the closing brace while the stream is still running.
TEST(FilterGraph, DestroyingARunningGraphStopsAndReleasesEverything) {
    TestStreamConfig endless;
    endless.sampleCount = -1;
    CComPtr<IBaseFilter> src, xform, sink;
    TestSource::Create({endless}, &src);
    TestTransform::Create(&xform);
    CapturingRenderer* r = CapturingRenderer::Create(AcceptAll(), &sink);
    {
        CComPtr<IGraphBuilder> g = newGraph();
        g->AddFilter(src, L"Source");
        g->AddFilter(xform, L"Transform");
        g->AddFilter(sink, L"Sink");
        ASSERT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(xform, PINDIR_INPUT, 0), nullptr),
                  S_OK);
        ASSERT_EQ(g->ConnectDirect(PinOf(xform, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0), nullptr),
                  S_OK);
        ASSERT_EQ(CComQIPtr<IMediaControl>(g)->Run(), S_OK);
        // Waiting for samples makes sure that data is really flowing through all three filters
        // when the graph goes away.
        ASSERT_TRUE(r->WaitForSamples(3, kWait));
    }
    FILTER_STATE state;
    sink->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    // Release returns the remaining count, so this pair reads it without changing it. A connection
    // left standing would show up as an extra reference from the neighbouring pin.
    sink->AddRef();
    EXPECT_EQ(sink->Release(), 1u); // only ours is left: the graph broke every connection
}

} // namespace
