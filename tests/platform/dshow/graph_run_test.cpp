// Graphs running on their streaming threads: completion, stopping while samples flow, dropped
// samples, end of stream, back-pressure of a single buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/hresult_matchers.h"
#include "support/test_filters.h"

namespace {

// Builds real filter graphs from test sources, transforms and capturing renderers, then checks
// which samples reach the renderers and which events reach the application. Graph holds the filter
// graph and connects pins; SourceToRenderer adds the common one-stream chain and keeps raw
// pointers to the test objects for inspection. Samples flow from a source stream, through a
// transform where there is one, into a renderer, while the test thread drives the graph through
// its control and event interfaces. Filters must be added before they are joined and joined before
// the graph runs. The streams run on their own threads, so a test waits for a condition or stops
// the graph before it relies on a count.
constexpr int kWait = 10000; // ms; only reached when something is broken

struct Graph {
    Graph() {
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&builder)),
                  S_OK);
        // Assigning to a CComQIPtr queries for its interface, so control and events are two more
        // views of the one filter graph.
        control = builder;
        events = builder;
    }
    // Success codes other than S_OK are accepted too. A fatal failure here returns from Add only;
    // the calling test goes on.
    void Add(IBaseFilter* f, LPCWSTR name) { ASSERT_TRUE(SUCCEEDED(builder->AddFilter(f, name))); }
    // The two numbers count pins of the given direction from zero, so out = 1 is the second output
    // of a two-stream source. ConnectDirect puts no other filter in between, and the null media
    // type leaves the choice of type to the two pins.
    void Join(IBaseFilter* up, int out, IBaseFilter* down, int in) {
        ASSERT_EQ(
            builder->ConnectDirect(PinOf(up, PINDIR_OUTPUT, out), PinOf(down, PINDIR_INPUT, in), nullptr),
            S_OK);
    }
    // Source, transform and sink, in that order.
    void Chain(IBaseFilter* src, IBaseFilter* xform, IBaseFilter* sink) {
        Add(src, L"Source");
        Add(xform, L"Transform");
        Add(sink, L"Sink");
        // Both filters of a connection must already be in the graph, hence the three Adds first.
        Join(src, 0, xform, 0);
        Join(xform, 0, sink, 0);
    }
    // Every queued event code, without waiting.
    std::vector<LONG> DrainEvents() {
        std::vector<LONG> codes;
        LONG code;
        LONG_PTR p1, p2;
        // The zero timeout makes GetEvent fail at once when the queue is empty, which ends the
        // loop. Events are removed as they are read, so a second call reports only what was queued
        // since.
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            codes.push_back(code);
            events->FreeEventParams(code, p1, p2);
        }
        return codes;
    }
    CComPtr<IGraphBuilder> builder;
    CComQIPtr<IMediaControl> control;
    CComQIPtr<IMediaEventEx> events;
};

// A stream of n samples, the rest as TestStreamConfig leaves it; -1 for an endless one.
TestStreamConfig Samples(int n) {
    TestStreamConfig stream;
    stream.sampleCount = n;
    return stream;
}

// One source stream into a capturing renderer, through a transform when one is asked for.
struct SourceToRenderer : Graph {
    // Without a transform the source is joined straight to the renderer, and both xform and
    // transform stay null.
    explicit SourceToRenderer(const TestStreamConfig& stream) {
        source = TestSource::Create({stream}, &src);
        renderer = CapturingRenderer::Create(AcceptAll(), &sink);
        Add(src, L"Source");
        Add(sink, L"Sink");
        Join(src, 0, sink, 0);
    }
    // The transform asks decide about each sample k, counted from zero; its result settles whether
    // the sample is passed on, dropped (S_FALSE) or fails.
    SourceToRenderer(const TestStreamConfig& stream, std::function<HRESULT(int k)> decide) {
        source = TestSource::Create({stream}, &src);
        transform = TestTransform::Create(&xform, std::move(decide));
        renderer = CapturingRenderer::Create(AcceptAll(), &sink);
        Chain(src, xform, sink);
    }
    // Runs the graph and waits for its completion: the event code, or -1 when none came.
    LONG RunToCompletion() {
        // The graph is left running, so the caller still has to stop it. Waiting does not take the
        // event out of the queue: a later DrainEvents or GetEvent still finds it.
        EXPECT_THAT(control->Run(), IsHr(S_OK));
        LONG code = -1;
        EXPECT_THAT(events->WaitForCompletion(kWait, &code), IsHr(S_OK));
        return code;
    }
    // These references keep the filters alive for the raw pointers below, which hold none of their
    // own.
    CComPtr<IBaseFilter> src, xform, sink;
    TestSource* source = nullptr;
    TestTransform* transform = nullptr;
    CapturingRenderer* renderer = nullptr;
};

// The cast turns std::count's signed result into the unsigned type that the expectations compare
// with.
size_t count(const std::vector<LONG>& codes, LONG code) {
    return size_t(std::count(codes.begin(), codes.end(), code));
}

// Two streams of different length and type end at different times: video passes the transform,
// audio goes directly to its own renderer.
TEST(GraphRun, TwoPinSourceThroughTransformRunsToCompletion) {
    Graph g;
    TestStreamConfig video;
    video.sampleCount = 12;
    TestStreamConfig audio;
    audio.mediaType = PcmType(44100, 2);
    audio.sampleCount = 5;
    audio.bufferSize = 4608;
    CComPtr<IBaseFilter> src, xform, sinkV, sinkA;
    TestSource::Create({video, audio}, &src);
    TestTransform* transform = TestTransform::Create(&xform);
    CapturingRenderer* rv = CapturingRenderer::Create(AcceptAll(), &sinkV);
    CapturingRenderer* ra = CapturingRenderer::Create(AcceptAll(), &sinkA);
    g.Add(src, L"Source");
    g.Add(xform, L"Transform");
    g.Add(sinkV, L"Video sink");
    g.Add(sinkA, L"Audio sink");
    g.Join(src, 0, xform, 0);
    g.Join(xform, 0, sinkV, 0);
    g.Join(src, 1, sinkA, 0);

    ASSERT_EQ(g.control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(g.events->WaitForCompletion(kWait, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Completion alone does not stop the graph; it stays in the running state until Stop is
    // called.
    OAFilterState state;
    EXPECT_EQ(g.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    ASSERT_EQ(g.control->Stop(), S_OK);

    // Read after Stop, when no streaming thread can add to the captured samples any more.
    std::vector<CapturedSample> v = rv->Samples();
    ASSERT_EQ(v.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(v[k].data.size(), 16u * 16 * 4);
        // The first byte carries the sample's number, so a lost, repeated or reordered sample
        // shows up here.
        EXPECT_EQ(v[k].data[0], k);
        EXPECT_EQ(v[k].timeResult, S_OK);
        // Times are in units of 100 ns, so each sample lasts 40 ms: sample 3 runs from 1200000 to
        // 1600000.
        EXPECT_EQ(v[k].start, k * 400000);
        EXPECT_EQ(v[k].stop, (k + 1) * 400000);
        EXPECT_TRUE(v[k].syncPoint); // copied from the input by the transform base
    }
    EXPECT_EQ(ra->SampleCount(), 5u);
    // One call, as only the video stream passes through the transform.
    EXPECT_EQ(transform->EndOfStreamCalls(), 1);
    EXPECT_EQ(rv->EndOfStreamCount(), 1);
    EXPECT_EQ(ra->EndOfStreamCount(), 1);
    // The application sees one completion for the graph, not one per sink.
    EXPECT_EQ(count(g.DrainEvents(), EC_COMPLETE), 1u);
}

TEST(GraphRun, CompletionWaitsForEverySink) {
    Graph g;
    TestStreamConfig finite, endless;
    finite.sampleCount = 3;
    endless.sampleCount = -1;
    CComPtr<IBaseFilter> src, sinkA, sinkB;
    TestSource::Create({finite, endless}, &src);
    CapturingRenderer* a = CapturingRenderer::Create(AcceptAll(), &sinkA);
    CapturingRenderer::Create(AcceptAll(), &sinkB);
    g.Add(src, L"Source");
    g.Add(sinkA, L"A");
    g.Add(sinkB, L"B");
    g.Join(src, 0, sinkA, 0);
    g.Join(src, 1, sinkB, 0);

    ASSERT_EQ(g.control->Run(), S_OK);
    // The finite stream must have ended first. Otherwise the short wait below could time out
    // merely because that stream was still busy, and would prove nothing about the other sink.
    ASSERT_TRUE(a->WaitForEndOfStream(kWait));
    LONG code = 0;
    // E_ABORT is the timeout result: one sink has finished, the endless one has not.
    EXPECT_EQ(g.events->WaitForCompletion(50, &code), E_ABORT);
    EXPECT_EQ(g.control->Stop(), S_OK);
    // Once the graph is stopped, waiting is refused as a wrong state and not reported as a
    // timeout.
    EXPECT_EQ(g.events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);
    EXPECT_EQ(count(g.DrainEvents(), EC_COMPLETE), 0u);
}

TEST(GraphRun, StopWhileSamplesFlowEndsCleanly) {
    // Single buffers everywhere, and a renderer that sits on its samples: the source and the
    // transform are both blocked on a buffer when the graph stops.
    for (bool hold : {false, true}) {
        // The empty braces become an empty function and select the two-argument constructor, so a
        // transform sits in the chain although no sample is dropped or failed.
        SourceToRenderer g(Samples(-1), {});
        TestSource* source = g.source;
        CapturingRenderer* r = g.renderer;
        r->HoldSamples(hold);

        for (int cycle = 0; cycle < 5; ++cycle) {
            // Baselines for this cycle: the waits below ask for progress beyond what earlier
            // cycles left in the counters.
            size_t before = r->SampleCount();
            int filled = source->Stream(0)->Filled();
            ASSERT_EQ(g.control->Run(), S_OK);
            ASSERT_TRUE(r->WaitForSamples(before + 1, kWait));
            // Held: the next sample is on its way and the transform waits for its only output
            // buffer.
            if (hold) {
                // With filled at 4 before the run, this waits for 6: one sample held by the
                // renderer and one more sent after it.
                ASSERT_TRUE(source->Stream(0)->WaitForFilled(filled + 2, kWait));
            }
            ASSERT_EQ(g.control->Stop(), S_OK);
            // Released only after Stop, which therefore has to succeed while the renderer still
            // holds a sample. The buffer must be back before the next cycle runs.
            r->ReleaseHeld();
        }
    }
}

TEST(GraphRun, TransformDroppingSamplesDeliversNothingAndRaisesQualityChangeOnce) {
    // Odd samples are dropped, so of 0 to 5 only 0, 2 and 4 arrive.
    SourceToRenderer g(Samples(6), [](int k) { return k % 2 ? S_FALSE : S_OK; });
    TestSource* source = g.source;
    CapturingRenderer* r = g.renderer;
    EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
    g.control->Stop();

    std::vector<CapturedSample> got = r->Samples();
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i].data[0], 2 * i);
    // A sample that follows a dropped one is a discontinuity for the receiver.
    EXPECT_FALSE(got[0].discontinuity);
    EXPECT_TRUE(got[1].discontinuity);
    EXPECT_TRUE(got[2].discontinuity);
    // A drop is not an error for the sender: all six deliveries return S_OK, including the three
    // dropped ones.
    EXPECT_EQ(source->Stream(0)->DeliverResults(), std::vector<HRESULT>(6, S_OK));
    // Three samples were dropped, yet the event is raised only once.
    EXPECT_EQ(count(g.DrainEvents(), EC_QUALITY_CHANGE), 1u);
}

TEST(GraphRun, TransformFailureGoesUpstreamStopsTheSenderAndAbortsTheGraph) {
    // Samples 0 and 1 pass and the third one fails.
    SourceToRenderer g(Samples(-1), [](int k) { return k == 2 ? E_FAIL : S_OK; });
    TestSource* source = g.source;
    CapturingRenderer* r = g.renderer;
    // Without an abort the graph would wait forever for an end of stream that never comes.
    EXPECT_EQ(g.RunToCompletion(), EC_ERRORABORT);
    g.control->Stop();
    // The transform's own error comes back as the result of the source's delivery, and it is the
    // last delivery made.
    EXPECT_EQ(source->Stream(0)->DeliverResults(), (std::vector<HRESULT>{S_OK, S_OK, E_FAIL}));
    // The stream is endless, so a count of 3 shows that the source gave up after the failed
    // delivery.
    EXPECT_EQ(source->Stream(0)->Filled(), 3);
    EXPECT_EQ(r->SampleCount(), 2u);
}

TEST(GraphRun, SourceFailureEndsTheStreamAndAborts) {
    TestStreamConfig failing = Samples(3);
    // The stream delivers its three samples and then ends with this error instead of a normal
    // finish.
    failing.endResult = E_OUTOFMEMORY;
    SourceToRenderer g(failing);
    CapturingRenderer* r = g.renderer;
    EXPECT_EQ(g.RunToCompletion(), EC_ERRORABORT) << "the cut-short stream is no completed run";
    // The abort can be reported before the renderer has seen the end of stream, so that is waited
    // for separately.
    ASSERT_TRUE(r->WaitForEndOfStream(kWait));
    g.control->Stop();
    EXPECT_EQ(r->SampleCount(), 3u);
    // The failure reaches the application first, then the end of stream's completion.
    LONG ev;
    LONG_PTR p1, p2;
    ASSERT_EQ(g.events->GetEvent(&ev, &p1, &p2, kWait), S_OK);
    EXPECT_EQ(ev, EC_ERRORABORT);
    // The first parameter of EC_ERRORABORT carries the HRESULT that caused it.
    EXPECT_THAT(HRESULT(p1), IsHr(E_OUTOFMEMORY));
    ASSERT_EQ(g.events->GetEvent(&ev, &p1, &p2, kWait), S_OK);
    EXPECT_EQ(ev, EC_COMPLETE);
}

// Sends an end of stream to the transform's input by hand in each state in turn: unconnected
// output, stopped and flushing. The streaming case comes from the source itself.
TEST(GraphRun, EndOfStreamReachesTheTransformOnlyWhileStreaming) {
    Graph g;
    TestStreamConfig none;
    // With no samples the stream consists of its end of stream alone.
    none.sampleCount = 0;
    CComPtr<IBaseFilter> src, xform, sink;
    TestSource::Create({none}, &src);
    TestTransform* t = TestTransform::Create(&xform);
    CapturingRenderer* r = CapturingRenderer::Create(AcceptAll(), &sink);
    g.Add(src, L"Source");
    g.Add(xform, L"Transform");
    g.Add(sink, L"Sink");
    // Only the input side is joined for now; the first check needs the output unconnected.
    g.Join(src, 0, xform, 0);
    CComPtr<IPin> in = PinOf(xform, PINDIR_INPUT, 0);

    // Output not connected.
    EXPECT_EQ(in->EndOfStream(), VFW_E_NOT_CONNECTED);
    g.Join(xform, 0, sink, 0);
    // Stopped.
    EXPECT_EQ(in->EndOfStream(), VFW_E_WRONG_STATE);
    EXPECT_EQ(t->EndOfStreamCalls(), 0);

    // Streaming: the source's end of stream goes through to the renderer.
    ASSERT_EQ(g.control->Run(), S_OK);
    LONG code = 0;
    ASSERT_EQ(g.events->WaitForCompletion(kWait, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(t->EndOfStreamCalls(), 1);
    EXPECT_EQ(r->EndOfStreamCount(), 1);

    // Flushing.
    ASSERT_EQ(in->BeginFlush(), S_OK);
    // S_FALSE is a success code: the call is ignored, not failed. The unchanged counts below show
    // that nothing was passed on.
    EXPECT_EQ(in->EndOfStream(), S_FALSE);
    ASSERT_EQ(in->EndFlush(), S_OK);
    EXPECT_EQ(t->EndOfStreamCalls(), 1);
    EXPECT_EQ(r->EndOfStreamCount(), 1);
    g.control->Stop();
}

TEST(GraphRun, SingleBufferThrottlesTheSenderUntilTheSampleIsReleased) {
    TestStreamConfig endless = Samples(-1);
    // With a single buffer, the source cannot fill a second sample while the renderer keeps the
    // first.
    endless.bufferCount = 1;
    SourceToRenderer g(endless);
    TestSource* source = g.source;
    CapturingRenderer* r = g.renderer;
    r->HoldSamples(true);

    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(r->WaitForSamples(1, kWait));
    TestSourceStream* pin = source->Stream(0);
    // The sender asks for its next buffer and waits for it.
    ASSERT_TRUE(pin->WaitForBufferWait(2, kWait));
    // Gives a sender that does not really block the time to run on, which the three checks below
    // would then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(pin->WaitingForBuffer());
    EXPECT_EQ(pin->Filled(), 1);
    EXPECT_EQ(r->SampleCount(), 1u);

    // Giving back one buffer lets one more sample through: the second arrives, and the third
    // request blocks with Filled at 2.
    r->ReleaseHeld();
    ASSERT_TRUE(r->WaitForSamples(2, kWait));
    ASSERT_TRUE(pin->WaitForBufferWait(3, kWait));
    EXPECT_EQ(pin->Filled(), 2);
    ASSERT_EQ(g.control->Stop(), S_OK);
    r->ReleaseHeld();
}

TEST(GraphRun, RendererCompletesWhenTheGraphRunsAfterAnEndOfStreamWhilePaused) {
    SourceToRenderer g(Samples(0));
    CapturingRenderer* r = g.renderer;
    ASSERT_EQ(g.control->Pause(), S_OK);
    ASSERT_TRUE(r->WaitForEndOfStream(kWait));
    // A paused renderer has seen the end of stream but must keep the completion to itself until
    // the graph runs.
    EXPECT_EQ(count(g.DrainEvents(), EC_COMPLETE), 0u);
    EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
    g.control->Stop();
}

TEST(GraphRun, RendererFailureAbortsOnce) {
    SourceToRenderer g(Samples(5));
    TestSource* source = g.source;
    g.renderer->SetRenderResult(E_FAIL);
    EXPECT_EQ(g.RunToCompletion(), EC_ERRORABORT);
    g.control->Stop();
    EXPECT_EQ(count(g.DrainEvents(), EC_ERRORABORT), 1u);
    // A single result: the first sample fails in the renderer and the other four are never
    // delivered.
    EXPECT_EQ(source->Stream(0)->DeliverResults(), std::vector<HRESULT>{E_FAIL});
}

} // namespace

namespace {

// Runs twice from the same paused state: once on to completion, once to a stop that must discard
// the waiting sample.
TEST(GraphRun, PausedRendererHoldsItsFirstSampleUntilTheGraphRuns) {
    for (bool stopInstead : {false, true}) {
        SourceToRenderer g(Samples(3));
        CapturingRenderer* r = g.renderer;

        ASSERT_EQ(g.control->Pause(), S_OK);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        CComPtr<IMediaSample> pending;
        for (;;) {
            pending.Attach(r->GetCurrentSample()); // the reference GetCurrentSample added
            // Polls until a sample shows up or the deadline passes; in the second case pending is
            // still null and the assertion below fails.
            if (pending || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(pending);
        // The test's own reference must go before the graph moves on, or it would keep the
        // sample's buffer in use.
        pending.Release();
        // The sample has arrived but is not counted as rendered while the graph is paused.
        EXPECT_EQ(r->SampleCount(), 0u);
        if (stopInstead) {
            ASSERT_EQ(g.control->Stop(), S_OK);
            EXPECT_EQ(r->SampleCount(), 0u);
            pending.Attach(r->GetCurrentSample());
            EXPECT_FALSE(pending);
            continue;
        }
        g.RunToCompletion();
        // All three, so the sample that waited during the pause is rendered too, and only once.
        EXPECT_EQ(r->SampleCount(), 3u);
        g.control->Stop();
    }
}

} // namespace
