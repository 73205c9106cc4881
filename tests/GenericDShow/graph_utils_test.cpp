// Filter lookup by friendly name and connection by pin index.
#include <gtest/gtest.h>

#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "support/test_devices.h"

namespace {

// Categories and classes of this file's own devices.
DEFINE_GUID(kCategory, 0x7A1C0E11, 0x5D3B, 0x4F0A, 0x8C, 0x21, 0x90, 0x3E, 0x44, 0x6B, 0x12, 0x01);
// No device is put in this category, so a search here has nothing to walk through.
DEFINE_GUID(kEmptyCategory, 0x7A1C0E11, 0x5D3B, 0x4F0A, 0x8C, 0x21, 0x90, 0x3E, 0x44, 0x6B, 0x12, 0x02);
DEFINE_GUID(kFirstClass, 0x7A1C0E11, 0x5D3B, 0x4F0A, 0x8C, 0x21, 0x90, 0x3E, 0x44, 0x6B, 0x12, 0x11);
DEFINE_GUID(kSecondClass, 0x7A1C0E11, 0x5D3B, 0x4F0A, 0x8C, 0x21, 0x90, 0x3E, 0x44, 0x6B, 0x12, 0x12);
DEFINE_GUID(kMissingClass, 0x7A1C0E11, 0x5D3B, 0x4F0A, 0x8C, 0x21, 0x90, 0x3E, 0x44, 0x6B, 0x12, 0x13);

// Gives the count as it stands: AddRef raises it by one and Release returns the value after
// lowering it again. A result of 1 means the caller's pointer is the sole reference.
ULONG refs(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

struct Graph {
    Graph() { graph.CoCreateInstance(CLSID_FilterGraph); }
    // Takes success codes besides S_OK, such as the one AddFilter returns when it had to change a
    // name already in use.
    void Add(IBaseFilter* f, LPCWSTR name) { ASSERT_TRUE(SUCCEEDED(graph->AddFilter(f, name))); }
    CComPtr<IGraphBuilder> graph;
};

TEST(FindFilterByFriendlyName, MatchesNamesWithOrWithoutCase) {
    // The device exists as long as this object, so the searches have to run within its scope.
    ScopedDevice dev(kCategory, L"XviD MPEG-4 Codec", kFirstClass, &ObjectCounter<1>::Create);
    // The whole name has to match: a shorter name, one with a blank added and an empty one find
    // nothing, even when case is ignored.
    struct Case {
        const wchar_t* name;
        bool caseSensitive;
        bool found;
    } cases[] = {
        {L"XviD MPEG-4 Codec", true, true},
        {L"XviD MPEG-4 Codec", false, true},
        {L"xvid mpeg-4 codec", false, true},
        {L"xvid mpeg-4 codec", true, false},
        {L"XviD MPEG-4", false, false},
        {L"XviD MPEG-4 Codec ", false, false},
        {L"", false, false},
    };
    for (const Case& c : cases) {
        CComPtr<IBaseFilter> f;
        EXPECT_EQ(Dsh::FindFilterByFriendlyName(kCategory, c.name, &f, c.caseSensitive), c.found) << c.name;
        // The result and the pointer must agree: true comes with a filter and false leaves f null.
        EXPECT_EQ(f != nullptr, c.found) << c.name;
    }
}

TEST(FindFilterByFriendlyName, FirstOfTwoEqualNamesWinsAndTheSecondIsNeverCreated) {
    ScopedDevice first(kCategory, L"MPEG Layer-3", kFirstClass, &ObjectCounter<2>::Create);
    ScopedDevice second(kCategory, L"MPEG Layer-3", kSecondClass, &ObjectCounter<3>::Create);
    // Other code may have raised the counters already, so the test checks how far they move, not
    // their totals.
    int firstMade = ObjectCounter<2>::made(), secondMade = ObjectCounter<3>::made();
    CComPtr<IBaseFilter> f;
    ASSERT_TRUE(Dsh::FindFilterByFriendlyName(kCategory, L"mpeg layer-3", &f, false));
    EXPECT_EQ(ObjectCounter<2>::made(), firstMade + 1);
    // The search stops at the first match, so the object behind the equal second name is not built
    // just to be dropped.
    EXPECT_EQ(ObjectCounter<3>::made(), secondMade);
    CLSID clsid;
    f->GetClassID(&clsid);
    EXPECT_EQ(refs(f), 1u); // the caller holds the only reference
}

TEST(FindFilterByFriendlyName, EmptyUnknownOrUncreatableGivesFalse) {
    CComPtr<IBaseFilter> f;
    EXPECT_FALSE(Dsh::FindFilterByFriendlyName(kEmptyCategory, L"Anything", &f, false));
    EXPECT_EQ(f, nullptr);
    // A device whose class is not registered cannot be bound: no filter, no success.
    ScopedDevice broken(kCategory, L"Broken Codec", kMissingClass, nullptr);
    EXPECT_FALSE(Dsh::FindFilterByFriendlyName(kCategory, L"Broken Codec", &f, false));
    EXPECT_EQ(f, nullptr);
    // Null for the result is tried with a device that cannot be created, so there is no filter to
    // store.
    EXPECT_FALSE(Dsh::FindFilterByFriendlyName(kCategory, L"Broken Codec", nullptr, false));
}

TEST(FindFilterByFriendlyName, FindsTheSystemFilters) {
    CComPtr<IBaseFilter> null, converter;
    ASSERT_TRUE(Dsh::FindFilterByFriendlyName(CLSID_LegacyAmFilterCategory, L"Null Renderer", &null, false));
    ASSERT_TRUE(Dsh::FindFilterByFriendlyName(CLSID_LegacyAmFilterCategory, L"Color Space Converter",
                                              &converter, true));
    CLSID clsid;
    // A friendly name alone does not prove which filter came back, so the class is compared too.
    null->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_NullRenderer);
    converter->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_Colour);
}

TEST(GetFilterPins, ListsOneDirectionInEnumerationOrder) {
    CComPtr<IBaseFilter> f;
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT, PINDIR_OUTPUT, PINDIR_INPUT}), &f);
    ULONG before = refs(f);
    {
        // These lists hold references to the pins. They live in an inner block so that they are
        // gone when the filter's count is compared with before.
        Dsh::PinList ins, outs;
        ASSERT_EQ(Dsh::GetFilterPins(f, PINDIR_INPUT, ins), S_OK);
        ASSERT_EQ(Dsh::GetFilterPins(f, PINDIR_OUTPUT, outs), S_OK);
        ASSERT_EQ(ins.size(), 2u);
        ASSERT_EQ(outs.size(), 1u);
        PIN_INFO info;
        ins[1]->QueryPinInfo(&info);
        // QueryPinInfo hands out a counted filter pointer. Kept, it would leave the count below
        // one too high.
        info.pFilter->Release();
        // The index counts within one direction: entry 1 is the second input, although it is the
        // third pin of the filter.
        EXPECT_STREQ(info.achName, L"In1");
        // A second call replaces the list.
        ASSERT_EQ(Dsh::GetFilterPins(f, PINDIR_OUTPUT, ins), S_OK);
        EXPECT_EQ(ins.size(), 1u);
    }
    EXPECT_EQ(refs(f), before);

    CComPtr<IBaseFilter> none;
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_OUTPUT}), &none);
    Dsh::PinList empty;
    // Having no pins in the asked direction is a success with an empty list, not an error.
    EXPECT_EQ(Dsh::GetFilterPins(none, PINDIR_INPUT, empty), S_OK);
    EXPECT_TRUE(empty.empty());
}

TEST(GetFilterPins, FailuresOfTheFilter) {
    CComPtr<IBaseFilter> sealed, partial;
    LayoutFilter::Options o = LayoutFilter::Pins({PINDIR_INPUT, PINDIR_INPUT});
    // The enumeration itself fails, so the function has to return before it clears or fills the
    // caller's list.
    o.failEnumPins = true;
    LayoutFilter::Create(o, &sealed);
    Dsh::PinList list;
    list.emplace_back(); // an entry that must stay
    EXPECT_EQ(Dsh::GetFilterPins(sealed, PINDIR_INPUT, list), E_FAIL);
    EXPECT_EQ(list.size(), 1u); // untouched
    EXPECT_EQ(Dsh::GetFilterPins(nullptr, PINDIR_INPUT, list), E_FAIL);

    // A pin whose information cannot be read ends the walk; what was found stays.
    LayoutFilter::Options p = LayoutFilter::Pins({PINDIR_INPUT, PINDIR_INPUT, PINDIR_INPUT});
    // Counted from 0: the first input is read, the second fails and the third is not reached. One
    // entry remains of three, and the call still returns S_OK.
    p.failPinInfoAt = 1;
    LayoutFilter::Create(p, &partial);
    EXPECT_EQ(Dsh::GetFilterPins(partial, PINDIR_INPUT, list), S_OK);
    EXPECT_EQ(list.size(), 1u);
}

TEST(ConnectFiltersManually, TakesPinsByIndexPerDirection) {
    Graph g;
    CComPtr<IBaseFilter> src, mux;
    TestSource::Create({TestStreamConfig{}}, &src);
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT, PINDIR_OUTPUT, PINDIR_INPUT}), &mux);
    g.Add(src, L"Source");
    g.Add(mux, L"Mux");

    // Index equal to the number of input pins, and negative ones: nothing is tried.
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 0, mux, 2, true), E_INVALIDARG);
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 0, mux, -1, true), E_INVALIDARG);
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 1, mux, 0, true), E_INVALIDARG);
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, mux, 0, src, 0, true),
              E_INVALIDARG); // source has no input
    CComPtr<IPin> peer;
    // Shows that the refused calls did not connect the source on the way.
    EXPECT_EQ(PinOf(src, PINDIR_OUTPUT, 0)->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);

    // Input 1 of video-in, out, audio-in is the audio input.
    ASSERT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 0, mux, 1, true), S_OK);
    // The same pin seen from both ends: input 1 reports the source's output as its peer.
    EXPECT_EQ(PinOf(mux, PINDIR_INPUT, 1)->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, PinOf(src, PINDIR_OUTPUT, 0));
    // CComPtr expects to be empty when its address is taken, so peer is cleared before it is used
    // again.
    peer.Release();
    EXPECT_EQ(PinOf(mux, PINDIR_INPUT, 0)->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);

    // An already connected pin: the graph's refusal comes back unchanged.
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 0, mux, 0, true), VFW_E_ALREADY_CONNECTED);
    // Input 1 is taken as well, and allowing intermediate filters changes nothing about the
    // refusal.
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 0, mux, 1, false), VFW_E_ALREADY_CONNECTED);

    LayoutFilter::Options sealed = LayoutFilter::Pins({PINDIR_INPUT});
    sealed.failEnumPins = true;
    CComPtr<IBaseFilter> closed;
    LayoutFilter::Create(sealed, &closed);
    // A filter that cannot list its pins gives E_FAIL, not the E_INVALIDARG of a bad index. It is
    // tried as the upstream filter here and as the downstream one below.
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, closed, 0, mux, 0, true), E_FAIL);
    EXPECT_EQ(Dsh::ConnectManually(g.graph, PinOf(src, PINDIR_OUTPUT, 0), closed, 0, true), E_FAIL);
}

TEST(ConnectManually, DirectRefusesWhatIntelligentConnectBridges) {
    Graph g;
    TestStreamConfig rgb24;
    rgb24.mediaType = VideoType(MEDIASUBTYPE_RGB24, 8, 4, 24);
    CComPtr<IBaseFilter> src, sink;
    TestSource::Create({rgb24}, &src);
    CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), &sink);
    g.Add(src, L"Source");
    g.Add(sink, L"Sink");
    CComPtr<IPin> out = PinOf(src, PINDIR_OUTPUT, 0);
    // The source offers RGB24 and the sink takes RGB32 alone, so a direct connection has no type
    // in common.
    EXPECT_EQ(Dsh::ConnectManually(g.graph, out, sink, 0, true), VFW_E_NO_ACCEPTABLE_TYPES);
    // Leaving out the last argument permits intelligent connection, and the graph can put a
    // converter between the two.
    EXPECT_EQ(Dsh::ConnectManually(g.graph, out, sink, 0), S_OK);
    CComPtr<IBaseFilter> inserted;
    EXPECT_EQ(g.graph->FindFilterByName(L"Color Space Converter", &inserted), S_OK);
}

TEST(ConnectFilters, FirstPairInOrderThatConnectsWins) {
    Graph g;
    // The source's first output (audio) fits nothing downstream, its second (video) does.
    TestStreamConfig audio, video;
    audio.mediaType = PcmType(44100, 2);
    CComPtr<IBaseFilter> src, down;
    TestSource::Create({audio, video}, &src);
    // Downstream lists an output pin first; its first input is taken already.
    LayoutFilter::Options layout = LayoutFilter::Pins({PINDIR_OUTPUT, PINDIR_INPUT, PINDIR_INPUT});
    // Refuses the audio output and admits the video one, whose type is left at the default of
    // TestStreamConfig.
    layout.accept = AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
    LayoutFilter::Create(layout, &down);
    CComPtr<IBaseFilter> other;
    TestSource::Create({video}, &other);
    g.Add(src, L"Source");
    g.Add(down, L"Down");
    g.Add(other, L"Other");
    // Occupies input 0. That leaves the source's output 1 with input 1 as the pair that can
    // connect.
    ASSERT_EQ(g.graph->ConnectDirect(PinOf(other, PINDIR_OUTPUT, 0), PinOf(down, PINDIR_INPUT, 0), nullptr),
              S_OK);

    ASSERT_EQ(Dsh::ConnectFilters(g.graph, src, down), S_OK);
    CComPtr<IPin> peer;
    // The audio output came first and was passed over, so a failing pair does not end the search.
    EXPECT_EQ(PinOf(src, PINDIR_OUTPUT, 0)->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    ASSERT_EQ(PinOf(down, PINDIR_INPUT, 1)->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, PinOf(src, PINDIR_OUTPUT, 1));

    // Nothing left to connect: the graph's reasons are not passed on.
    EXPECT_EQ(Dsh::ConnectFilters(g.graph, src, down), E_UNEXPECTED);
    // With the roles swapped there is no input on the source to connect to, which gives the same
    // code.
    EXPECT_EQ(Dsh::ConnectFilters(g.graph, down, src), E_UNEXPECTED);
    LayoutFilter::Options sealed = LayoutFilter::Pins({PINDIR_INPUT});
    sealed.failEnumPins = true;
    CComPtr<IBaseFilter> closed;
    LayoutFilter::Create(sealed, &closed);
    // The failed pin listing is hidden behind E_UNEXPECTED too, whereas ConnectFiltersManually
    // returns E_FAIL for such a filter.
    EXPECT_EQ(Dsh::ConnectFilters(g.graph, src, closed), E_UNEXPECTED);
}

TEST(ConnectFilters, ReleasesEveryReferenceItTook) {
    Graph g;
    CComPtr<IBaseFilter> src, sink;
    TestStreamConfig audio;
    // Audio against a sink that takes video alone makes the attempts fail, and a failing path is
    // where a reference is easily left behind.
    audio.mediaType = PcmType(8000, 1);
    TestSource::Create({audio}, &src);
    CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), &sink);
    g.Add(src, L"Source");
    g.Add(sink, L"Sink");
    // Read once both filters are in the graph, as the graph's own references belong to the
    // starting count.
    ULONG srcRefs = refs(src), sinkRefs = refs(sink);
    EXPECT_EQ(Dsh::ConnectFilters(g.graph, src, sink), E_UNEXPECTED);
    // Intermediate filters are allowed here, so this failure also covers whatever the graph tried
    // and took out again.
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 0, sink, 0), VFW_E_CANNOT_CONNECT);
    // Index 3 is past the source's single output, so the call ends after the pins were listed and
    // before a connection is tried.
    EXPECT_EQ(Dsh::ConnectFiltersManually(g.graph, src, 3, sink, 0), E_INVALIDARG);
    EXPECT_EQ(refs(src), srcRefs);
    EXPECT_EQ(refs(sink), sinkRefs);
}

} // namespace
