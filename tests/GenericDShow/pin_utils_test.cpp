// Pin lookup and graph search.
#include <gtest/gtest.h>

#include <string>

#include "GenericDShow/CommonUtils/PinUtils.h"
#include "support/test_devices.h"

namespace {

// Checks the pin helpers on filters with known pin layouts and on small filter graphs built for
// one test. Tables drive the tests of lookup, counting, connecting and walking upstream; plain
// tests cover rendering, missing arguments and the search for a renderer. Out pointers often start
// as a marker that is not null, so a check for null shows that the call cleared them. Reference
// counts taken before and after a call show who owns what was handed out. Filters join a graph
// before their pins are connected, since the graph works on its own filters.
ULONG refs(IUnknown* p) {
    // Release returns the count that is left, so the pair reads the current count and leaves it
    // unchanged.
    p->AddRef();
    return p->Release();
}

std::wstring pinName(IPin* pin) {
    // A missing pin gets a text of its own, so found and missing pins go through the same
    // comparison.
    if (!pin) return L"(none)";
    // Zeroing leaves the filter pointer null and the name empty should the query fail without
    // writing.
    PIN_INFO info = {};
    pin->QueryPinInfo(&info);
    // QueryPinInfo hands out a counted reference to the filter. Keeping it would raise the count
    // that the callers compare afterwards.
    if (info.pFilter) info.pFilter->Release();
    return info.achName;
}

CComPtr<IGraphBuilder> newGraph() {
    CComPtr<IGraphBuilder> g;
    g.CoCreateInstance(CLSID_FilterGraph);
    return g;
}

size_t filterCount(IGraphBuilder* g) {
    size_t n = 0;
    CComPtr<IEnumFilters> e;
    g->EnumFilters(&e);
    // Releasing f after each round gives up that filter's reference and empties the pointer before
    // &f receives the next one. The loop ends on S_FALSE, which a test with SUCCEEDED would take
    // for another filter.
    for (CComPtr<IBaseFilter> f; e->Next(1, &f, nullptr) == S_OK; f.Release())
        ++n;
    return n;
}

bool connected(IPin* pin) {
    CComPtr<IPin> peer;
    // A pin without a peer answers with a failure code, so both the result and the pointer are
    // tested. The peer's reference goes when the function returns.
    return SUCCEEDED(pin->ConnectedTo(&peer)) && peer;
}

// --- GetNthPin ------------------------------------------------------------------------------

struct NthCase {
    const char* label;
    PIN_DIRECTION dir;
    // Counts from 0 among the pins of dir alone, and is signed so that -1 can be tried.
    int index;
    const wchar_t* pin; // NULL: none
};
// Cases print as their labels.
void PrintTo(const NthCase& c, std::ostream* os) {
    *os << c.label;
}

class NthPin : public testing::TestWithParam<NthCase> {};

TEST_P(NthPin, CountsOnlyThePinsOfTheDirection) {
    const NthCase& c = GetParam();
    CComPtr<IBaseFilter> f;
    // The pins are In0, Out0 and In1. The second input is thus the third pin of the filter, and a
    // lookup that counted every pin would return Out0 for input index 1.
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT, PINDIR_OUTPUT, PINDIR_INPUT}), &f);
    const ULONG before = refs(f);

    IPin* pin = reinterpret_cast<IPin*>(0x1); // cleared by the call
    HRESULT hr = Dsh::GetNthPin(f, c.dir, c.index, &pin);
    // An index without a pin is a plain failure, and the marker in pin must then have become null.
    EXPECT_EQ(hr, c.pin ? S_OK : E_FAIL);
    EXPECT_EQ(pinName(pin), c.pin ? c.pin : L"(none)");
    if (pin) {
        // The caller's own reference (pins share their filter's count).
        EXPECT_EQ(refs(f), before + 1);
        pin->Release();
    }
    // The count is back at its start after the release. It must also be there when no pin was
    // found, so a failed lookup may not keep a reference to the filter.
    EXPECT_EQ(refs(f), before);

    // The shortcuts hand out the same pin without a reference.
    IPin* borrowed =
        c.dir == PINDIR_INPUT ? Dsh::GetNthInputPin(f, c.index) : Dsh::GetNthOutputPin(f, c.index);
    // The borrowed pin lives as long as f holds the filter. Releasing it here would take away a
    // reference that belongs to someone else.
    EXPECT_EQ(pinName(borrowed), c.pin ? c.pin : L"(none)");
    EXPECT_EQ(refs(f), before);
}

// With two inputs the valid indexes are 0 and 1, so 2 is the first one refused; with one output,
// index 1 is already past the end.
INSTANTIATE_TEST_SUITE_P(Pins, NthPin,
                         testing::Values(NthCase{"first_input", PINDIR_INPUT, 0, L"In0"},
                                         NthCase{"second_input_after_an_output", PINDIR_INPUT, 1, L"In1"},
                                         NthCase{"input_past_the_end", PINDIR_INPUT, 2, nullptr},
                                         NthCase{"negative_index", PINDIR_INPUT, -1, nullptr},
                                         NthCase{"only_output", PINDIR_OUTPUT, 0, L"Out0"},
                                         NthCase{"output_index_equal_to_count", PINDIR_OUTPUT, 1, nullptr}),
                         [](const testing::TestParamInfo<NthCase>& i) { return std::string(i.param.label); });

TEST(NthPinArguments, MissingArguments) {
    IPin* pin = reinterpret_cast<IPin*>(0x1);
    // The out pin is cleared even though the filter is missing, so a caller that looks only at the
    // pointer sees null.
    EXPECT_EQ(Dsh::GetNthPin(nullptr, PINDIR_INPUT, 0, &pin), E_POINTER);
    EXPECT_EQ(pin, nullptr);
    CComPtr<IBaseFilter> f;
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &f);
    EXPECT_EQ(Dsh::GetNthPin(f, PINDIR_INPUT, 0, nullptr), E_POINTER);
    // The shortcuts have no result code, so a missing filter, a failed listing and a bad index all
    // come back as null.
    EXPECT_EQ(Dsh::GetNthInputPin(nullptr, 0), nullptr);

    LayoutFilter::Options broken = LayoutFilter::Pins({PINDIR_INPUT});
    broken.failEnumPins = true;
    CComPtr<IBaseFilter> b;
    LayoutFilter::Create(broken, &b);
    // A filter that cannot list its pins gives the same E_FAIL as an index without a pin; the code
    // alone does not tell the two apart.
    EXPECT_EQ(Dsh::GetNthPin(b, PINDIR_INPUT, 0, &pin), E_FAIL);
    EXPECT_EQ(Dsh::GetNthOutputPin(b, 0), nullptr);
}

// --- CountPinsByDirection, CountPins --------------------------------------------------------

struct CountCase {
    const char* label;
    std::vector<PIN_DIRECTION> pins;
    bool failEnum;
    HRESULT hr;
    // Expected even where the call fails: a failed listing must set both counts to 0.
    ULONG inputs, outputs;
};
// Cases print as their labels.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.label;
}

class PinCounts : public testing::TestWithParam<CountCase> {};

TEST_P(PinCounts, ByDirectionAndInAll) {
    const CountCase& c = GetParam();
    LayoutFilter::Options o = LayoutFilter::Pins(c.pins);
    o.failEnumPins = c.failEnum;
    CComPtr<IBaseFilter> f;
    LayoutFilter::Create(o, &f);
    // No case expects 99, so a count that the call forgot to write shows up. In enumeration_fails
    // the three values must go from 99 to 0 although the result is E_FAIL.
    ULONG in = 99, out = 99, all = 99;
    EXPECT_EQ(Dsh::CountPinsByDirection(f, &in, &out), c.hr);
    EXPECT_EQ(in, c.inputs);
    EXPECT_EQ(out, c.outputs);
    EXPECT_EQ(Dsh::CountPins(f, &all), c.hr);
    // The total is checked against the two directions: input_output_input gives 2 inputs and 1
    // output, so 3.
    EXPECT_EQ(all, c.inputs + c.outputs);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PinCounts,
    testing::Values(CountCase{"no_pins", {}, false, S_OK, 0, 0},
                    CountCase{
                        "input_output_input", {PINDIR_INPUT, PINDIR_OUTPUT, PINDIR_INPUT}, false, S_OK, 2, 1},
                    CountCase{"outputs_only", {PINDIR_OUTPUT, PINDIR_OUTPUT}, false, S_OK, 0, 2},
                    CountCase{"enumeration_fails", {PINDIR_INPUT}, true, E_FAIL, 0, 0}),
    [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.label); });

TEST(PinCountArguments, MissingArguments) {
    CComPtr<IBaseFilter> f;
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &f);
    ULONG n = 0;
    // Both counters are required; a caller interested in inputs alone still has to pass a place
    // for the outputs.
    EXPECT_EQ(Dsh::CountPinsByDirection(f, &n, nullptr), E_POINTER);
    EXPECT_EQ(Dsh::CountPinsByDirection(nullptr, &n, &n), E_POINTER);
    EXPECT_EQ(Dsh::CountPins(f, nullptr), E_POINTER);
}

// --- ConnectManuallyToPin -------------------------------------------------------------------

struct ToPinCase {
    const char* label;
    // Counts from 0 among the output pins; being unsigned, it has no negative values to refuse.
    UINT output;
    bool direct;
    HRESULT hr;
};
// Cases print as their labels.
void PrintTo(const ToPinCase& c, std::ostream* os) {
    *os << c.label;
}

class ToPin : public testing::TestWithParam<ToPinCase> {};

TEST_P(ToPin, ConnectsTheOutputOfTheIndex) {
    const ToPinCase& c = GetParam();
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> up, down;
    // An input stands before the two outputs, so output 0 is the second pin of the filter.
    // Counting all pins would pick an input and the connection would fail.
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT, PINDIR_OUTPUT, PINDIR_OUTPUT}), &up);
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &down);
    g->AddFilter(up, L"Up");
    g->AddFilter(down, L"Down");
    CComPtr<IPin> in = PinOf(down, PINDIR_INPUT, 0);

    EXPECT_EQ(Dsh::ConnectManuallyToPin(g, up, c.output, in, c.direct), c.hr);
    // A refused index must leave the input pin free, not joined to some other output.
    EXPECT_EQ(connected(in), SUCCEEDED(c.hr));
    if (SUCCEEDED(c.hr)) {
        CComPtr<IPin> peer;
        in->ConnectedTo(&peer);
        // The peer's name proves which output was taken, since either one would satisfy the check
        // that the pin is connected.
        EXPECT_EQ(pinName(peer), c.output == 0 ? L"Out0" : L"Out1");
    }
    // An intelligent connection may put further filters between the pins. These two pins fit
    // directly, so the count stays at 2 both ways.
    EXPECT_EQ(filterCount(g), 2u);
}

// Two outputs make 0 and 1 valid and 2 the first index refused. 0xFFFFFFFF would be -1 as a signed
// number, so the range check must hold for the unsigned value.
INSTANTIATE_TEST_SUITE_P(Indexes, ToPin,
                         testing::Values(ToPinCase{"first_direct", 0, true, S_OK},
                                         ToPinCase{"second_intelligent", 1, false, S_OK},
                                         ToPinCase{"index_equal_to_count", 2, true, E_INVALIDARG},
                                         ToPinCase{"index_far_out", 0xFFFFFFFFu, false, E_INVALIDARG}),
                         [](const testing::TestParamInfo<ToPinCase>& i) {
                             return std::string(i.param.label);
                         });

TEST(ToPinArguments, AFilterWithoutPinListGivesEFail) {
    CComPtr<IGraphBuilder> g = newGraph();
    LayoutFilter::Options o = LayoutFilter::Pins({PINDIR_OUTPUT});
    o.failEnumPins = true;
    CComPtr<IBaseFilter> up, down;
    LayoutFilter::Create(o, &up);
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &down);
    // The failed pin listing is told apart from a bad index, which gives E_INVALIDARG.
    EXPECT_EQ(Dsh::ConnectManuallyToPin(g, up, 0, PinOf(down, PINDIR_INPUT, 0), true), E_FAIL);
}

// --- RenderFirstOutputPin -------------------------------------------------------------------

TEST(RenderFirstOutputPin, RendersOnlyTheFirstOfTwoRenderablePins) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> src;
    TestSource::Create({TestStreamConfig{}, TestStreamConfig{}}, &src);
    g->AddFilter(src, L"Source");

    EXPECT_EQ(Dsh::RenderFirstOutputPin(g, src), S_OK);
    EXPECT_TRUE(connected(PinOf(src, PINDIR_OUTPUT, 0)));
    // Both streams could be rendered, so a free second pin shows that the call stops after its
    // first success.
    EXPECT_FALSE(connected(PinOf(src, PINDIR_OUTPUT, 1)));
    EXPECT_EQ(filterCount(g), 2u); // the source and one Null Renderer
    CComPtr<IBaseFilter> renderer;
    EXPECT_EQ(g->FindFilterByName(L"Null Renderer", &renderer), S_OK);
}

TEST(RenderFirstOutputPin, PassesOverAConnectedPinAndRendersTheNext) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> src, sink;
    TestSource::Create({TestStreamConfig{}, TestStreamConfig{}}, &src);
    CapturingRenderer::Create(AcceptAll(), &sink);
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Sink");
    // This takes Out0, which leaves Out1 as the one output that can still be rendered. The call
    // must go past the connected pin instead of failing on it.
    ASSERT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0), nullptr), S_OK);

    EXPECT_EQ(Dsh::RenderFirstOutputPin(g, src), S_OK);
    EXPECT_TRUE(connected(PinOf(src, PINDIR_OUTPUT, 1)));
}

TEST(RenderFirstOutputPin, NothingRenderableGivesEUnexpected) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> inputsOnly, notInGraph, broken;
    // Three different reasons for failure follow: a filter without outputs, an output whose filter
    // is not in the graph, and a filter that cannot list its pins. The caller sees one code for
    // the three.
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_INPUT}), &inputsOnly);
    LayoutFilter::Create(LayoutFilter::Pins({PINDIR_OUTPUT}), &notInGraph);
    LayoutFilter::Options o = LayoutFilter::Pins({PINDIR_OUTPUT});
    o.failEnumPins = true;
    LayoutFilter::Create(o, &broken);
    g->AddFilter(inputsOnly, L"Inputs");
    g->AddFilter(broken, L"Broken");

    EXPECT_EQ(Dsh::RenderFirstOutputPin(g, inputsOnly), E_UNEXPECTED);
    EXPECT_EQ(Dsh::RenderFirstOutputPin(g, notInGraph), E_UNEXPECTED);
    EXPECT_EQ(Dsh::RenderFirstOutputPin(g, broken), E_UNEXPECTED);
    // Two filters were added and notInGraph never was, so a count of 2 shows that the failed
    // attempts left no renderer behind.
    EXPECT_EQ(filterCount(g), 2u);
}

// --- FindUpstreamPinByType ------------------------------------------------------------------

// Source (video "Out0", audio "Out1") -> transform on the video -> renderer; the audio goes to a
// renderer of its own.
struct UpstreamGraph {
    UpstreamGraph() {
        g = newGraph();
        TestStreamConfig video, audio;
        // The major type is what separates the two source pins in the searches; the video stream
        // keeps the default type.
        audio.mediaType = PcmType(44100, 2);
        TestSource::Create({video, audio}, &src);
        TestTransform::Create(&xform);
        CapturingRenderer::Create(AcceptAll(), &vsink);
        CapturingRenderer::Create(AcceptAll(), &asink);
        g->AddFilter(src, L"Source");
        g->AddFilter(xform, L"Transform");
        g->AddFilter(vsink, L"Video");
        g->AddFilter(asink, L"Audio");
        // The fatal ASSERT macros return from the function and cannot be used in a constructor, so
        // a failed connection is reported here and the test goes on.
        EXPECT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(xform, PINDIR_INPUT, 0), nullptr),
                  S_OK);
        EXPECT_EQ(g->ConnectDirect(PinOf(xform, PINDIR_OUTPUT, 0), PinOf(vsink, PINDIR_INPUT, 0), nullptr),
                  S_OK);
        EXPECT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 1), PinOf(asink, PINDIR_INPUT, 0), nullptr),
                  S_OK);
    }
    // Declared before the filters and therefore destroyed after them, so the graph's own
    // references are the last to go.
    CComPtr<IGraphBuilder> g;
    CComPtr<IBaseFilter> src, xform, vsink, asink;
};

enum StartAt { kVideoRendererIn, kAudioSourceOut, kTransformOut };
enum Expect { kNone, kSourceVideo, kSourceAudio, kTransformVideo };

struct UpstreamCase {
    const char* label;
    StartAt start;
    GUID majortype;
    // The number of matching pins to pass over before one is returned, counted from the start of
    // the walk.
    int index;
    Expect expect;
};
// Cases print as their labels.
void PrintTo(const UpstreamCase& c, std::ostream* os) {
    *os << c.label;
}

class UpstreamWalk : public testing::TestWithParam<UpstreamCase> {};

TEST_P(UpstreamWalk, FindsTheOutputOfTheType) {
    const UpstreamCase& c = GetParam();
    UpstreamGraph u;
    CComPtr<IPin> start = c.start == kVideoRendererIn  ? PinOf(u.vsink, PINDIR_INPUT, 0)
                          : c.start == kAudioSourceOut ? PinOf(u.src, PINDIR_OUTPUT, 1)
                                                       : PinOf(u.xform, PINDIR_OUTPUT, 0);
    // kNone becomes a null pointer, which further down selects E_FAIL and the null expected in
    // found.
    CComPtr<IPin> want = c.expect == kSourceVideo      ? PinOf(u.src, PINDIR_OUTPUT, 0)
                         : c.expect == kSourceAudio    ? PinOf(u.src, PINDIR_OUTPUT, 1)
                         : c.expect == kTransformVideo ? PinOf(u.xform, PINDIR_OUTPUT, 0)
                                                       : nullptr;
    IPin* found = reinterpret_cast<IPin*>(0x1);
    EXPECT_EQ(Dsh::FindUpstreamPinByType(start, c.majortype, c.index, &found), want ? S_OK : E_FAIL);
    EXPECT_EQ(found, want.p);
    // A found pin comes with a reference for the caller, unlike the pins of the borrowing
    // shortcuts.
    if (found) found->Release();
}

// From the video renderer's input the walk meets the transform's Out0 as match 0, then passes
// through the transform's input to the source's Out0 as match 1; index 2 finds nothing more. The
// source's audio pin counts too, although the walk arrived over video. An output given as the
// start is tested itself, and a source without inputs ends the walk.
INSTANTIATE_TEST_SUITE_P(
    Walks, UpstreamWalk,
    testing::Values(
        UpstreamCase{"video_nearest_first", kVideoRendererIn, MEDIATYPE_Video, 0, kTransformVideo},
        UpstreamCase{"video_index_1_skips_the_first_match", kVideoRendererIn, MEDIATYPE_Video, 1,
                     kSourceVideo},
        UpstreamCase{"video_index_2_runs_out", kVideoRendererIn, MEDIATYPE_Video, 2, kNone},
        UpstreamCase{"audio_of_the_source_feeding_the_video", kVideoRendererIn, MEDIATYPE_Audio, 0,
                     kSourceAudio},
        UpstreamCase{"start_pin_itself_counts", kTransformOut, MEDIATYPE_Video, 0, kTransformVideo},
        UpstreamCase{"no_input_and_no_match", kAudioSourceOut, MEDIATYPE_Text, 0, kNone}),
    [](const testing::TestParamInfo<UpstreamCase>& i) { return std::string(i.param.label); });

TEST(UpstreamWalkArguments, WithoutAnOutPinGivesEPointer) {
    UpstreamGraph u;
    EXPECT_EQ(Dsh::FindUpstreamPinByType(PinOf(u.vsink, PINDIR_INPUT, 0), MEDIATYPE_Video, 0, nullptr),
              E_POINTER);
    IPin* found = nullptr;
    // A missing start pin is treated like a walk without a match and not like a missing out
    // pointer.
    EXPECT_EQ(Dsh::FindUpstreamPinByType(nullptr, MEDIATYPE_Video, 0, &found), E_FAIL);
}

// --- LocateRenderer -------------------------------------------------------------------------

TEST(LocateRenderer, FindsTheRendererOfEachMajorType) {
    UpstreamGraph u;
    CComPtr<IBaseFilter> video, audio;
    EXPECT_EQ(Dsh::LocateVideoRenderer(u.g, &video), S_OK);
    EXPECT_EQ(video.p, u.vsink.p);
    EXPECT_EQ(Dsh::LocateAudioRenderer(u.g, &audio), S_OK);
    EXPECT_EQ(audio.p, u.asink.p);

    IBaseFilter* text = reinterpret_cast<IBaseFilter*>(0x1);
    // Finding no renderer of the type is a success with a null filter, so a caller has to test the
    // pointer as well as the result.
    EXPECT_EQ(Dsh::LocateRenderer(u.g, &MEDIATYPE_Text, &text), S_OK);
    EXPECT_EQ(text, nullptr);
}

TEST(LocateRenderer, AnUnconnectedRendererFirstEndsTheSearch) {
    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> idle, src, sink;
    CapturingRenderer::Create(AcceptAll(), &idle);
    TestSource::Create({TestStreamConfig{}}, &src);
    CapturingRenderer::Create(AcceptAll(), &sink);
    // The idle renderer goes in first and the search meets it before the connected one. Its
    // missing connection ends the search with an error, although the renderer called Video would
    // have matched.
    g->AddFilter(idle, L"Idle");
    g->AddFilter(src, L"Source");
    g->AddFilter(sink, L"Video");
    ASSERT_EQ(g->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0), nullptr), S_OK);

    IBaseFilter* found = reinterpret_cast<IBaseFilter*>(0x1);
    EXPECT_EQ(Dsh::LocateVideoRenderer(g, &found), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(found, nullptr);
}

TEST(LocateRenderer, MissingArguments) {
    UpstreamGraph u;
    CComPtr<IBaseFilter> f;
    // A missing graph and a missing major type give different codes.
    EXPECT_EQ(Dsh::LocateRenderer(nullptr, &MEDIATYPE_Video, &f), E_NOINTERFACE);
    EXPECT_EQ(Dsh::LocateRenderer(u.g, nullptr, &f), E_POINTER);
}

TEST(LocateRenderer, WithoutAnOutFilterTheSearchStillAnswers) {
    UpstreamGraph u;
    const ULONG before = refs(u.vsink);
    // A match cannot be handed over; no match, or an unconnected renderer, answers as ever.
    EXPECT_EQ(Dsh::LocateRenderer(u.g, &MEDIATYPE_Video, nullptr), E_POINTER);
    // The match was found before the missing out pointer stopped the call, so its reference must
    // have been given back.
    EXPECT_EQ(refs(u.vsink), before);
    EXPECT_EQ(Dsh::LocateRenderer(u.g, &MEDIATYPE_Text, nullptr), S_OK);

    CComPtr<IGraphBuilder> g = newGraph();
    CComPtr<IBaseFilter> idle;
    CapturingRenderer::Create(AcceptAll(), &idle);
    g->AddFilter(idle, L"Idle");
    EXPECT_EQ(Dsh::LocateRenderer(g, &MEDIATYPE_Video, nullptr), VFW_E_NOT_CONNECTED);
}

} // namespace
