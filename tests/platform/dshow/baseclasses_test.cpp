// What the filter bases promise their derived filters: the receive checks of an input pin,
// allocator negotiation, pin names, the in-place transform, the source pin's types.
#include <gtest/gtest.h>

#include "support/test_filters.h"

namespace {

// Milliseconds to wait for a graph to complete. A stream that never ends makes the wait fail after
// ten seconds instead of hanging the test run.
constexpr int kWait = 10000;

// A sink whose one input takes RGB32 and counts its ends of stream.
class CountingPin : public CBaseInputPin {
  public:
    CountingPin(CBaseFilter* f, CCritSec* lock) : CBaseInputPin(L"CountingPin", f, lock, nullptr, L"In") {}
    HRESULT CheckMediaType(const CMediaType* pmt) override {
        return *pmt->Subtype() == MEDIASUBTYPE_RGB32 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT EndOfStream() override {
        // Counted before the base class is called, so the call is recorded whatever the base
        // answers.
        ++eos;
        return CBaseInputPin::EndOfStream();
    }
    // Requirements the allocator negotiation must honour.
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override {
        // A zero buffer size stands for a receiver without wishes, which is reported as E_NOTIMPL.
        // Setting only the alignment or prefix would thus have no effect.
        if (!requirements.cbBuffer) return E_NOTIMPL;
        *pProps = requirements;
        return S_OK;
    }
    HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override {
        // Refuses before the base class sees the allocator, so the pin does not take hold of one
        // it turned down.
        if (refuseAllocators) return E_FAIL;
        return CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);
    }
    int eos = 0;
    // Set this and refuseAllocators before connecting, because the negotiation runs inside the
    // connection call.
    ALLOCATOR_PROPERTIES requirements = {};
    bool refuseAllocators = false;
};

// A filter with the pin as a direct member, so the two live and die together. The lock is declared
// before the pin, which means it is constructed by the time the pin receives its address and is
// destroyed after the pin.
class CountingSink : public CBaseFilter {
  public:
    CountingSink() : CBaseFilter(L"CountingSink", nullptr, &m_lock, GUID_NULL), pin(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &pin : nullptr; }
    CCritSec m_lock;
    CountingPin pin;
};

// The allocator must be committed, or GetBuffer fails. With flags of 0 the call blocks while all
// buffers are out, so asking a one-buffer allocator twice without releasing the first sample would
// hang.
CComPtr<IMediaSample> sampleFrom(IMemAllocator* a) {
    CComPtr<IMediaSample> s;
    EXPECT_EQ(a->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    return s;
}

TEST(BaseInputPin, ReceiveChecksTheStreamingState) {
    CComPtr<IGraphBuilder> graph;
    graph.CoCreateInstance(CLSID_FilterGraph);
    CComQIPtr<IMediaEventEx> events(graph);
    auto* sink = new CountingSink();
    CComPtr<IBaseFilter> filter;
    // A new base-class object starts with a reference count of zero; this query takes the first
    // reference, and the smart pointer owns the filter from here on. The raw pointer stays only as
    // a way to reach the pin directly.
    sink->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    graph->AddFilter(filter, L"Sink");
    CComPtr<IMemAllocator> a;
    ASSERT_EQ(sink->pin.GetAllocator(&a), S_OK);
    // One buffer of 64 bytes, aligned to 1, with no prefix. The 64 comes back below as the
    // sample's actual length, because nothing sets a shorter one.
    ALLOCATOR_PROPERTIES want = {1, 64, 1, 0}, got;
    a->SetProperties(&want, &got);
    a->Commit();
    CComPtr<IMediaSample> s = sampleFrom(a);

    EXPECT_EQ(sink->pin.Receive(nullptr), E_POINTER);
    EXPECT_EQ(sink->pin.Receive(s), VFW_E_WRONG_STATE); // stopped
    filter->Pause();
    a->Commit(); // the pause left the pin's allocator as it was; a real sender commits its own
    EXPECT_EQ(sink->pin.Receive(s), S_OK);
    sink->pin.BeginFlush();
    // During a flush the sample is turned away with S_FALSE, which tells the sender to stop
    // sending without reporting an error. After EndFlush the same sample is taken again.
    EXPECT_EQ(sink->pin.Receive(s), S_FALSE);
    sink->pin.EndFlush();
    EXPECT_EQ(sink->pin.Receive(s), S_OK);
    EXPECT_EQ(sink->pin.SampleProps()->lActual, 64);

    // A type the pin refuses ends its stream and aborts the graph; later samples are refused.
    CMediaType rgb24 = VideoType(MEDIASUBTYPE_RGB24, 4, 4, 24);
    // A type attached to a sample announces a format change in mid-stream, so the pin has to check
    // it with CheckMediaType, which accepts RGB32 only.
    s->SetMediaType(&rgb24);
    EXPECT_EQ(sink->pin.Receive(s), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(sink->pin.eos, 1);
    LONG ev;
    LONG_PTR p1, p2;
    // The timeout is 0, so the abort event must already be in the queue when Receive returns.
    ASSERT_EQ(events->GetEvent(&ev, &p1, &p2, 0), S_OK);
    EXPECT_EQ(ev, EC_ERRORABORT);
    // The event carries the code that CheckMediaType gave, while the sender got
    // VFW_E_INVALIDMEDIATYPE from Receive.
    EXPECT_EQ(HRESULT(p1), VFW_E_TYPE_NOT_ACCEPTED);
    s->SetMediaType(nullptr);
    // Taking the bad type off the sample does not help: the pin remembers the error and refuses
    // everything until a flush ends, which is why EndFlush comes before the next attempt.
    EXPECT_EQ(sink->pin.Receive(s), VFW_E_RUNTIME_ERROR);
    // A type it accepts passes.
    sink->pin.EndFlush();
    CMediaType rgb32 = VideoType(MEDIASUBTYPE_RGB32, 4, 4, 32);
    s->SetMediaType(&rgb32);
    EXPECT_EQ(sink->pin.Receive(s), S_OK);
    filter->Stop();
    s.Release();
}

TEST(BaseOutputPin, AllocatorNegotiationHonoursTheReceiver) {
    // In the second row the receiver asks for 2 buffers of 512 bytes, alignment 64 and prefix 16.
    // Alignment and prefix survive into the final allocator, but the size is the 100 bytes the
    // source is configured with. A receiver that asks for nothing gets alignment 1, since 0 is not
    // a usable alignment.
    struct Case {
        ALLOCATOR_PROPERTIES requirements;
        bool refuse;
        LONG align; // what the sender's DecideBufferSize is asked for
    } cases[] = {
        {{0, 0, 0, 0}, false, 1},
        {{2, 512, 64, 16}, false, 64},
        {{0, 0, 0, 0}, true, 1},
    };
    for (const Case& c : cases) {
        CComPtr<IGraphBuilder> graph;
        graph.CoCreateInstance(CLSID_FilterGraph);
        auto* sink = new CountingSink();
        sink->pin.requirements = c.requirements;
        sink->pin.refuseAllocators = c.refuse;
        CComPtr<IBaseFilter> sinkFilter, src;
        sink->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sinkFilter));
        TestStreamConfig cfg;
        cfg.bufferSize = 100;
        TestSource::Create({cfg}, &src);
        graph->AddFilter(src, L"Source");
        graph->AddFilter(sinkFilter, L"Sink");
        // The pin is passed directly, and ConnectDirect puts no other filter in between, so the
        // result reflects the negotiation of just these two pins.
        HRESULT hr = graph->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), &sink->pin, nullptr);
        if (c.refuse) {
            // Neither allocator is accepted: the connection fails.
            EXPECT_TRUE(FAILED(hr));
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        ALLOCATOR_PROPERTIES props = {};
        // Reads what the two sides finally agreed on, from the allocator that the input pin was
        // notified of.
        sink->pin.PeekAllocator()->GetProperties(&props);
        EXPECT_EQ(props.cbAlign, c.align);
        EXPECT_EQ(props.cbPrefix, c.requirements.cbPrefix);
        EXPECT_EQ(props.cbBuffer, 100);
    }
}

TEST(BaseClasses, PinNamesAndCounts) {
    CComPtr<IBaseFilter> xform, sink, src;
    TestTransform::Create(&xform);
    CapturingRenderer::Create(AcceptAll(), &sink);
    // Two streams give the source two outputs; their names count from zero, so the second one is
    // Out1.
    TestSource::Create({TestStreamConfig{}, TestStreamConfig{}}, &src);
    struct Case {
        IBaseFilter* filter;
        PIN_DIRECTION dir;
        int n;
        const wchar_t* name;
    } cases[] = {
        {xform, PINDIR_INPUT, 0, L"XForm In"},
        {xform, PINDIR_OUTPUT, 0, L"XForm Out"},
        {sink, PINDIR_INPUT, 0, L"In"},
        {src, PINDIR_OUTPUT, 1, L"Out1"},
    };
    for (const Case& c : cases) {
        CComPtr<IPin> pin = PinOf(c.filter, c.dir, c.n);
        ASSERT_TRUE(pin) << c.name;
        LPWSTR id = nullptr;
        ASSERT_EQ(pin->QueryId(&id), S_OK);
        EXPECT_STREQ(id, c.name);
        // QueryId allocates the string for its caller, who must free it.
        CoTaskMemFree(id);
        CComPtr<IPin> found;
        // FindPin is the inverse of QueryId: the name has to lead back to the very same pin
        // object, not just to one with an equal name.
        EXPECT_EQ(c.filter->FindPin(c.name, &found), S_OK);
        EXPECT_EQ(found, pin);
    }
    CComPtr<IPin> none;
    EXPECT_EQ(sink->FindPin(L"Out", &none), VFW_E_NOT_FOUND);
    // Pins share their filter's reference count.
    sink->AddRef();
    // Release returns the remaining count, so an AddRef and Release pair reads it without changing
    // it. Holding one input pin must then raise the filter's count by exactly one.
    ULONG before = sink->Release();
    CComPtr<IPin> in = PinOf(sink, PINDIR_INPUT, 0);
    sink->AddRef();
    EXPECT_EQ(sink->Release(), before + 1);
}

TEST(BaseClasses, OutputPinsOfATransformOfferNothingBeforeTheInputIsConnected) {
    CComPtr<IBaseFilter> xform;
    TestTransform::Create(&xform);
    CComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(PinOf(xform, PINDIR_OUTPUT, 0)->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG n = 0;
    // An empty list is not an error: the enumerator is created and its first Next gives S_FALSE
    // with a count of 0. Nothing was handed out, so there is nothing to free.
    EXPECT_EQ(types->Next(1, &mt, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
}

TEST(SourceStream, OffersItsOneTypeAndAcceptsOnlyThat) {
    TestStreamConfig audio;
    audio.mediaType = PcmType(8000, 1);
    CComPtr<IBaseFilter> src;
    TestSource::Create({audio}, &src);
    CComPtr<IPin> out = PinOf(src, PINDIR_OUTPUT, 0);
    CComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(out->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* offered[2] = {};
    ULONG n = 0;
    // Asking for two types and getting S_FALSE with a count of 1 proves that there is no second
    // one; asking for one would not show that.
    EXPECT_EQ(types->Next(2, offered, &n), S_FALSE);
    ASSERT_EQ(n, 1u);
    EXPECT_TRUE(CMediaType(*offered[0]) == audio.mediaType);
    EXPECT_EQ(out->QueryAccept(offered[0]), S_OK);
    // Frees both the structure and the format block behind it, which the enumerator allocated for
    // the caller.
    DeleteMediaType(offered[0]);
    CMediaType stereo = PcmType(8000, 2);
    // Mono and stereo at 8000 Hz differ only in the format block, so the pin has to compare that
    // too and not just the major type and subtype.
    EXPECT_EQ(out->QueryAccept(&stereo), S_FALSE);
}

// A pass-through that inverts every byte and drops every third sample.
class Inverter : public CTransInPlaceFilter {
  public:
    // The final true tells the base class that Transform changes the data, which matters when it
    // decides whether a buffer can be shared.
    Inverter() : CTransInPlaceFilter(L"Inverter", nullptr, GUID_NULL, nullptr, true) {}
    HRESULT CheckInputType(const CMediaType* mt) override { return mt ? S_OK : E_POINTER; }
    HRESULT Transform(IMediaSample* s) override {
        // S_FALSE tells the base class not to deliver the sample. The count is raised first, so
        // calls 3 and 6 are dropped, which are samples 2 and 5 counted from zero. The counter is
        // not reset between runs.
        if (++seen % 3 == 0) return S_FALSE;
        BYTE* p;
        s->GetPointer(&p);
        // Only the valid bytes are inverted, not the whole buffer, which may be larger.
        for (LONG i = 0; i < s->GetActualDataLength(); ++i)
            p[i] = BYTE(~p[i]);
        return S_OK;
    }
    int seen = 0;
};

TEST(TransInPlace, WorksOnTheSampleAndHandsItOn) {
    CComPtr<IGraphBuilder> graph;
    graph.CoCreateInstance(CLSID_FilterGraph);
    TestStreamConfig six;
    six.sampleCount = 6;
    CComPtr<IBaseFilter> src, inplace, sink;
    TestSource* source = TestSource::Create({six}, &src);
    auto* inv = new Inverter();
    inv->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&inplace));
    CapturingRenderer* r = CapturingRenderer::Create(AcceptAll(), &sink);
    graph->AddFilter(src, L"Source");
    graph->AddFilter(inplace, L"Inverter");
    graph->AddFilter(sink, L"Sink");
    ASSERT_EQ(graph->ConnectDirect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(inplace, PINDIR_INPUT, 0), nullptr),
              S_OK);
    ASSERT_EQ(graph->ConnectDirect(PinOf(inplace, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0), nullptr),
              S_OK);
    LPWSTR id;
    PinOf(inplace, PINDIR_OUTPUT, 0)->QueryId(&id);
    // The base class names its output pin itself, as the Inverter passes no pin names.
    EXPECT_STREQ(id, L"Output");
    CoTaskMemFree(id);
    // The output carries the input's type, and the samples travel in the source's allocator.
    EXPECT_TRUE(r->ConnectedType() == VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32));
    // The same allocator at both ends means that the buffers the source fills are the ones the
    // renderer receives, with no copy made in the Inverter.
    EXPECT_EQ(r->GetInputPin()->PeekAllocator(), source->Stream(0)->PeekAllocator());

    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(kWait, &code), S_OK);
    control->Stop();
    std::vector<CapturedSample> got = r->Samples();
    // Six samples are sent and two dropped, leaving four.
    ASSERT_EQ(got.size(), 4u);
    const int kept[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        // The first byte shows which sample this was: sample 3 arrives as the inverse of 3, which
        // is 252. Its start is 3 * 400000 = 1200000 units of 100 ns, or 0.12 s, so a drop leaves a
        // gap and does not shift later times.
        EXPECT_EQ(got[i].data[0], BYTE(~kept[i]));
        EXPECT_EQ(got[i].start, kept[i] * 400000);
    }
    int quality = 0;
    LONG ev;
    LONG_PTR p1, p2;
    // With a timeout of 0 this empties the queue and stops; events of other kinds are read but not
    // counted.
    while (events->GetEvent(&ev, &p1, &p2, 0) == S_OK)
        quality += ev == EC_QUALITY_CHANGE;
    // Two samples were dropped but one event is expected: the base class announces the loss once,
    // not for every drop.
    EXPECT_EQ(quality, 1);
}

TEST(NullRenderer, TakesAnyStreamToItsEnd) {
    CComPtr<IGraphBuilder> graph;
    graph.CoCreateInstance(CLSID_FilterGraph);
    CComPtr<IBaseFilter> null, src;
    ASSERT_EQ(null.CoCreateInstance(CLSID_NullRenderer), S_OK);
    TestStreamConfig audio;
    audio.mediaType = PcmType(44100, 2);
    audio.sampleCount = 20;
    TestSource::Create({audio}, &src);
    graph->AddFilter(src, L"Source");
    graph->AddFilter(null, L"Null Render");
    ASSERT_EQ(graph->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(null, PINDIR_INPUT, 0)), S_OK);
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    // The graph completes only when its renderers have reported the end of their streams, so this
    // also checks that the null renderer passes the end on.
    ASSERT_EQ(events->WaitForCompletion(kWait, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
}

// A source pin that knows its length, for the seeking that hosts ask the graph for.
class SeekableStream : public TestSourceStream {
  public:
    using TestSourceStream::TestSourceStream;
    // Routes the plain IUnknown calls to the pin's owner, so that a query arrives at the override
    // below through the usual path.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // Seeking is answered by the member object; every other interface is left to the base
        // stream.
        if (riid == IID_IMediaSeeking) return m_seekingObject.NonDelegatingQueryInterface(riid, ppv);
        return TestSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }

  private:
    struct Seeking : CPosPassThru {
        // No pin is given to the pass-through, as nothing lies upstream of a source. The two
        // methods below therefore answer by themselves instead of asking further.
        explicit Seeking(IUnknown* owner) : CPosPassThru(L"Seeking", owner, nullptr, nullptr) {}
        // Five seconds in units of 100 ns, deliberately unrelated to the length of the samples
        // sent in the test below.
        HRESULT GetDuration(LONGLONG* d) override {
            *d = 50000000;
            return S_OK;
        }
        HRESULT GetCapabilities(DWORD* c) override {
            *c = AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos;
            return S_OK;
        }
    };
    // Sharing the pin's owner makes reference counts and queries on the seeking interface go to
    // the same object as those on the pin. The initialiser runs after the base class is
    // constructed, so GetOwner can be called here.
    Seeking m_seekingObject{GetOwner()};
};

TEST(GraphSeeking, AsksTheSinksWhichAskUpstream) {
    CComPtr<IGraphBuilder> graph;
    graph.CoCreateInstance(CLSID_FilterGraph);
    auto* source = new CSource(L"Seekable", nullptr, GUID_NULL);
    HRESULT hr = S_OK;
    TestStreamConfig cfg;
    cfg.sampleCount = 5;
    // The result is not stored because the stream adds itself to the source, which owns it and
    // deletes it with itself.
    new SeekableStream(&hr, source, L"Out", cfg);
    CComPtr<IBaseFilter> src, xform, sink;
    source->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&src));
    TestTransform::Create(&xform);
    CapturingRenderer* r = CapturingRenderer::Create(AcceptAll(), &sink);
    graph->AddFilter(src, L"Source");
    graph->AddFilter(xform, L"Transform");
    graph->AddFilter(sink, L"Sink");
    ASSERT_EQ(graph->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(xform, PINDIR_INPUT, 0)), S_OK);
    ASSERT_EQ(graph->Connect(PinOf(xform, PINDIR_OUTPUT, 0), PinOf(sink, PINDIR_INPUT, 0)), S_OK);

    CComQIPtr<IMediaSeeking> seeking(graph);
    LONGLONG duration = 0;
    // The question goes from the graph to the renderer, through the transform and on to the source
    // pin. The five samples last only 5 * 400000 = 2000000 units, so the 50000000 can come only
    // from Seeking.
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 50000000);
    DWORD caps = 0;
    EXPECT_EQ(seeking->GetCapabilities(&caps), S_OK);
    // Exact equality means that no filter on the way adds a capability or loses one.
    EXPECT_EQ(caps, DWORD(AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos));

    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(kWait, &code), S_OK);
    // The position is where the last rendered sample ended.
    LONGLONG position = 0;
    // Asked before Stop, while the graph is still running. The last sample starts at 4 * 400000 =
    // 1600000 and ends at 2000000, which is the expected position; it is neither the last start
    // nor the duration of 50000000.
    ASSERT_EQ(seeking->GetCurrentPosition(&position), S_OK);
    EXPECT_EQ(position, 5 * 400000);
    EXPECT_EQ(r->SampleCount(), 5u);
    control->Stop();
}

} // namespace
