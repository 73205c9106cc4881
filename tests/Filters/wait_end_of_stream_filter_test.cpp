// WaitEndOfStreamFilter: the types it takes, frames passing through untouched, and the
// end-of-video event set exactly when the video's end of stream passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filters/VideoEndEvent.h"
#include "Filters/WaitEndOfStreamFilter.h"
#include "support/graph_helpers.h"
#include "support/test_filters.h"

namespace {

// No holder of the event may outlive a test: each starts with no event of that name.
class WaitEndOfStream : public ::testing::Test {
  protected:
    // A named event exists as long as somebody holds a handle to it, so a null result proves that
    // no filter of an earlier test still has it. The same check in TearDown puts the blame on the
    // test that leaked.
    void SetUp() override { ASSERT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr); }
    void TearDown() override { EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr); }
};

// A wait of 0 ms returns at once, so this asks for the state and never blocks.
bool IsSet(HANDLE h) {
    return WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
}

// The pointer handed out through raw is borrowed: it carries no reference and is good only as long
// as the returned CComPtr, or another holder, keeps the filter alive.
CComPtr<IBaseFilter> MakeWaitFilter(WaitEndOfStreamFilter** raw = nullptr) {
    CComPtr<IBaseFilter> filter;
    EXPECT_EQ(CreateWaitEndOfStreamFilter(reinterpret_cast<void**>(&filter)), S_OK);
    if (raw) *raw = static_cast<WaitEndOfStreamFilter*>(filter.p);
    return filter;
}

// A video source of `count` frames (each byte of frame k is 3k + 1, stamped k * 400000 on),
// the wait filter and a renderer that keeps every frame.
struct Chain {
    // A given fill replaces the default one and then has to set the length of the data itself. The
    // checks here are EXPECT because the ASSERT macros return from their function, which a
    // constructor does not allow.
    explicit Chain(int count, std::function<HRESULT(IMediaSample*, int)> fill = {}) {
        TestStreamConfig config;
        config.sampleCount = count;
        config.fill = fill ? fill : [](IMediaSample* s, int k) {
            BYTE* p = nullptr;
            s->GetPointer(&p);
            std::fill(p, p + s->GetSize(), BYTE(3 * k + 1));
            s->SetActualDataLength(s->GetSize());
            return S_OK;
        };
        source = TestSource::Create({config}, &src);
        wait = MakeWaitFilter(&filter);
        renderer = CapturingRenderer::Create(AcceptAll(), &sink);
        EXPECT_EQ(g.Add(src, L"Source"), S_OK);
        EXPECT_EQ(g.Add(wait, L"Wait"), S_OK);
        EXPECT_EQ(g.Add(sink, L"Sink"), S_OK);
        // Pins are joined from the source downwards, so the wait filter already has its input type
        // when its output is connected.
        EXPECT_EQ(g.Join(src, 0, wait, 0), S_OK);
        EXPECT_EQ(g.Join(wait, 0, sink, 0), S_OK);
    }
    TestGraph g;
    CComPtr<IBaseFilter> src, wait, sink;
    // Borrowed views of src, wait and sink, for the methods that are not on IBaseFilter. The graph
    // is declared first and so goes last, after these references.
    TestSource* source = nullptr;
    WaitEndOfStreamFilter* filter = nullptr;
    CapturingRenderer* renderer = nullptr;
};

TEST_F(WaitEndOfStream, NamesClassAndPins) {
    WaitEndOfStreamFilter* raw = nullptr;
    CComPtr<IBaseFilter> filter = MakeWaitFilter(&raw);
    EXPECT_EQ(std::wstring(raw->GetObjectName()), L"WaitEndOfStream Filter");
    CLSID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_WaitEndOfStreamFilter);
    const std::pair<PIN_DIRECTION, const wchar_t*> pins[] = {{PINDIR_INPUT, L"Input"},
                                                             {PINDIR_OUTPUT, L"Output"}};
    for (auto [dir, name] : pins) {
        CComPtr<IPin> pin = PinOf(filter, dir, 0);
        ASSERT_NE(pin, nullptr);
        PIN_INFO info = {};
        pin->QueryPinInfo(&info);
        // QueryPinInfo adds a reference to the filter it names. Without this release the filter
        // would outlive the test and TearDown would find its event.
        info.pFilter->Release();
        EXPECT_EQ(std::wstring(info.achName), name);
    }
    EXPECT_EQ(raw->NonDelegatingQueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
    EXPECT_EQ(CreateWaitEndOfStreamFilter(nullptr), E_POINTER);
}

TEST_F(WaitEndOfStream, TakesRgb32VideoInfoOnly) {
    WaitEndOfStreamFilter* raw = nullptr;
    CComPtr<IBaseFilter> filter = MakeWaitFilter(&raw);
    CMediaType rgb32 = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
    CMediaType rgb24 = VideoType(MEDIASUBTYPE_RGB24, 16, 16, 24);
    // The subtype stays RGB32, so the format type is the one thing that can get this type refused.
    CMediaType rgb32Vih2 = rgb32;
    rgb32Vih2.SetFormatType(&FORMAT_VideoInfo2);
    // The major type is not looked at.
    CMediaType audioMajor = rgb32;
    audioMajor.SetType(&MEDIATYPE_Audio);
    // Both its format type and its subtype are wrong. The answer is E_INVALIDARG and not the
    // E_FAIL of rgb24, so the format is judged before the subtype.
    CMediaType pcm = PcmType(44100, 2);
    const struct {
        const CMediaType* type;
        HRESULT expected;
    } cases[] = {
        {&rgb32, S_OK},       {&audioMajor, S_OK},  {&rgb24, E_FAIL}, {&rgb32Vih2, E_INVALIDARG},
        {&pcm, E_INVALIDARG}, {nullptr, E_POINTER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raw->CheckInputType(c.type), c.expected);
}

TEST_F(WaitEndOfStream, FramesPassUnchangedAndTheEventIsSetAtTheEnd) {
    // The fill function captures both variables by reference, so they are declared before the
    // chain and outlive its streaming. The handle gets its value before Run, when no frame has
    // been asked for yet.
    HANDLE watch = nullptr;
    std::vector<DWORD> whileFilling;
    Chain chain(6, [&](IMediaSample* s, int k) {
        // Samples the event before each frame is filled. A filter that set it too early would
        // leave a WAIT_OBJECT_0 in the list.
        whileFilling.push_back(WaitForSingleObject(watch, 0));
        BYTE* p = nullptr;
        s->GetPointer(&p);
        for (LONG i = 0; i < s->GetSize(); ++i)
            p[i] = BYTE(k * 7 + i);
        // Each frame is k bytes shorter than its buffer, 1024 down to 1019, so a filter that
        // passed on the buffer's size instead of the data's length would be caught.
        s->SetActualDataLength(s->GetSize() - k);
        // Only frame 2 carries the flag, which shows both that it is kept and that it does not
        // spread to the frames after it.
        s->SetDiscontinuity(k == 2);
        return S_OK;
    });
    // Asks for the event of this chain's graph, the one the wait filter took when it was added.
    watch = CreateVideoEndEvent(chain.g.builder);
    ASSERT_EQ(chain.g.control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(chain.g.events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Not set while the frames flow; set once their end has passed.
    EXPECT_EQ(whileFilling, std::vector<DWORD>(6, WAIT_TIMEOUT));
    EXPECT_TRUE(IsSet(watch));
    EXPECT_EQ(chain.renderer->EndOfStreamCount(), 1);

    auto samples = chain.renderer->Samples();
    ASSERT_EQ(samples.size(), 6u);
    const LONG frameBytes = 16 * 16 * 4;
    for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(samples[k].data.size(), size_t(frameBytes - k));
        for (size_t i = 0; i < samples[k].data.size(); ++i)
            ASSERT_EQ(samples[k].data[i], BYTE(k * 7 + i));
        // Times count in units of 100 ns, so 400000 is 40 ms a frame.
        EXPECT_EQ(samples[k].start, k * 400000);
        EXPECT_EQ(samples[k].stop, (k + 1) * 400000);
        EXPECT_TRUE(samples[k].syncPoint);
        EXPECT_EQ(samples[k].discontinuity, k == 2);
    }
    EXPECT_EQ(chain.renderer->ConnectedType(), VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32));
    chain.g.control->Stop();
    CloseHandle(watch);
}

TEST_F(WaitEndOfStream, EachRunSetsTheEventAndItsStopClearsIt) {
    Chain chain(3);
    // One handle watches all three runs, so the filter has to signal and clear the same event each
    // time and may not replace it with a new one.
    HANDLE watch = CreateVideoEndEvent(chain.g.builder);
    for (int run = 1; run <= 3; ++run) {
        // From the second run on this also checks that the Stop before it cleared the event.
        EXPECT_FALSE(IsSet(watch)) << "run " << run;
        ASSERT_EQ(chain.g.control->Run(), S_OK);
        LONG code = 0;
        ASSERT_EQ(chain.g.events->WaitForCompletion(10000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        EXPECT_TRUE(IsSet(watch));
        // The renderer's count goes on from run to run, so a total equal to the run number means
        // one end of stream per run.
        EXPECT_EQ(chain.renderer->EndOfStreamCount(), run);
        ASSERT_EQ(chain.g.control->Stop(), S_OK);
    }
    EXPECT_FALSE(IsSet(watch));
    CloseHandle(watch);
}

TEST_F(WaitEndOfStream, AnEndOfStreamWhileStoppedOrFlushingIsNeitherNotedNorPassedOn) {
    // The test relies on this source not ending by itself: any end of stream seen here must be one
    // that the test sent.
    Chain chain(-1);
    HANDLE watch = CreateVideoEndEvent(chain.g.builder);
    CComPtr<IPin> input = PinOf(chain.wait, PINDIR_INPUT, 0);
    // Still stopped, so the input refuses the call. The result is only required to differ from
    // S_OK.
    EXPECT_NE(input->EndOfStream(), S_OK);
    EXPECT_FALSE(IsSet(watch));

    ASSERT_EQ(chain.g.control->Run(), S_OK);
    // Waits until frames have come through, so the flush hits a stream that is really running.
    ASSERT_TRUE(chain.renderer->WaitForSamples(3, 10000));
    ASSERT_EQ(input->BeginFlush(), S_OK);
    EXPECT_NE(input->EndOfStream(), S_OK);
    EXPECT_FALSE(IsSet(watch));
    EXPECT_EQ(chain.renderer->EndOfStreamCount(), 0);
    ASSERT_EQ(input->EndFlush(), S_OK);
    // Stopping must not make up for the refused end of stream either, hence the same two checks
    // once more.
    chain.g.control->Stop();
    EXPECT_FALSE(IsSet(watch));
    EXPECT_EQ(chain.renderer->EndOfStreamCount(), 0);
    CloseHandle(watch);
}

TEST_F(WaitEndOfStream, TheEventLivesAsLongAsAFilterHoldsIt) {
    {
        WaitEndOfStreamFilter* raw = nullptr;
        CComPtr<IBaseFilter> first = MakeWaitFilter(&raw);
        ASSERT_NE(raw->EventHandle(), nullptr);
        EXPECT_FALSE(IsSet(raw->EventHandle()));
        // Signalled by hand to leave a mark: the second filter can see it only if it opened the
        // existing event instead of making one of its own.
        SetEvent(raw->EventHandle());
        // A second holder opens the event as it is.
        WaitEndOfStreamFilter* raw2 = nullptr;
        CComPtr<IBaseFilter> second = MakeWaitFilter(&raw2);
        EXPECT_TRUE(IsSet(raw2->EventHandle()));
    }
    // Both gone: the name is free again, and the next filter starts unsignalled.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr);
    WaitEndOfStreamFilter* raw = nullptr;
    CComPtr<IBaseFilter> next = MakeWaitFilter(&raw);
    // The old event was left signalled, so an unsignalled one here must be new.
    EXPECT_FALSE(IsSet(raw->EventHandle()));
}

// Each graph has its own event, named after the fixed name: a filter takes its graph's event
// when it joins and the fixed name's again when it leaves.
TEST_F(WaitEndOfStream, EachGraphHasAnEventOfItsOwn) {
    TestGraph first, second;
    WaitEndOfStreamFilter *a = nullptr, *b = nullptr;
    CComPtr<IBaseFilter> fa = MakeWaitFilter(&a), fb = MakeWaitFilter(&b);
    ASSERT_EQ(first.Add(fa, L"WaitEndOfStream Filter"), S_OK);
    ASSERT_EQ(second.Add(fb, L"WaitEndOfStream Filter"), S_OK);
    const std::wstring name = VideoEndEventNameFor(first.builder);
    // A search from the back that may start at position 0 only, so the result 0 means that the
    // name begins with the fixed name.
    EXPECT_EQ(name.rfind(VideoEndEventName, 0), 0u);
    EXPECT_NE(name, VideoEndEventNameFor(second.builder));
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr); // nobody on the fixed name
    HANDLE watch = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(watch, nullptr);
    // Set through the filter's own handle and read through one opened by name: seeing it proves
    // that both are the same event. The other graph's filter must not notice.
    SetEvent(a->EventHandle());
    EXPECT_TRUE(IsSet(watch));
    EXPECT_FALSE(IsSet(b->EventHandle()));
    CloseHandle(watch);

    // Leaving the graph makes the filter give up the event that was just set. The next check would
    // fail if it kept the old handle.
    ASSERT_EQ(first.builder->RemoveFilter(fa), S_OK);
    EXPECT_FALSE(IsSet(a->EventHandle())); // the fixed name's event, fresh
    HANDLE fixed = OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName);
    EXPECT_NE(fixed, nullptr);
    CloseHandle(fixed);
}

} // namespace
