// The two stream utility filters in one graph, as an export without audio uses them: the video
// passes the wait filter to its renderer while the silence source feeds another, and the graph
// completes once the video has ended. Run repeatedly, in one graph and in fresh ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "Filters/SilenceSourceAudioFilter.h"
#include "Filters/VideoEndEvent.h"
#include "Filters/WaitEndOfStreamFilter.h"
#include "support/graph_helpers.h"
#include "support/silence_recorder.h"
#include "support/test_filters.h"

namespace {

struct ExportLikeGraph {
    // frames per run, or -1 for a video that does not end.
    explicit ExportLikeGraph(int frames) : framesPerRun(frames) {
        TestStreamConfig video;
        video.sampleCount = -1;
        video.fill = [this](IMediaSample* s, int k) {
            if (framesPerRun >= 0 && k >= endAt) return S_FALSE;
            // A video that takes its time, so that the silence beside it has samples to give.
            Sleep(1);
            BYTE* p = nullptr;
            s->GetPointer(&p);
            std::fill(p, p + s->GetSize(), BYTE(k));
            return s->SetActualDataLength(s->GetSize());
        };
        TestSource::Create({video}, &src);
        EXPECT_EQ(CreateWaitEndOfStreamFilter(reinterpret_cast<void**>(&wait)), S_OK);
        videoSink = CapturingRenderer::Create(AcceptAll(), &vsink);
        EXPECT_EQ(CreateSilenceSourceFilter(reinterpret_cast<void**>(&silence)), S_OK);
        audioSink = SilenceRecorder::Create(&asink);
        EXPECT_EQ(g.Add(src, L"Video"), S_OK);
        EXPECT_EQ(g.Add(wait, L"WaitEndOfStream Filter"), S_OK);
        EXPECT_EQ(g.Add(vsink, L"Video Sink"), S_OK);
        EXPECT_EQ(g.Add(silence, L"Silence Audio Source Filter"), S_OK);
        EXPECT_EQ(g.Add(asink, L"Audio Sink"), S_OK);
        EXPECT_EQ(g.Join(src, 0, wait, 0), S_OK);
        EXPECT_EQ(g.Join(wait, 0, vsink, 0), S_OK);
        // The silence source joins its sink through the intelligent connect.
        EXPECT_EQ(g.builder->Connect(PinOf(silence, PINDIR_OUTPUT, 0), PinOf(asink, PINDIR_INPUT, 0)), S_OK);
    }
    const int framesPerRun;
    std::atomic<int> endAt{0}; // the video of a run ends before frame endAt
    TestGraph g;
    CComPtr<IBaseFilter> src, wait, vsink, silence, asink;
    CapturingRenderer* videoSink = nullptr;
    SilenceRecorder* audioSink = nullptr;
};

void ExpectOneCompleteRun(ExportLikeGraph& graph, int frames, size_t videoSamplesBefore) {
    graph.audioSink->Clear();
    graph.endAt += frames;
    EXPECT_EQ(graph.g.RunToCompletion(10000), EC_COMPLETE);
    EXPECT_EQ(graph.videoSink->SampleCount(), videoSamplesBefore + size_t(frames));
    EXPECT_EQ(graph.audioSink->EndOfStreamCount(), 1);
    const auto audio = graph.audioSink->Samples();
    if (frames >= 20) {
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio[0].start, 0);
        EXPECT_TRUE(audio[0].discontinuity);
    }
    for (const RecordedSample& s : audio)
        ASSERT_TRUE(s.allSilent);
    for (LONG event : graph.g.DrainEvents())
        EXPECT_NE(event, EC_ERRORABORT);
}

TEST(StreamUtilityGraph, VideoAndSilenceCompleteTogetherRunAfterRun) {
    ASSERT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr);
    const int frames = 25;
    ExportLikeGraph graph(frames);
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        ExpectOneCompleteRun(graph, frames, size_t(run * frames));
        EXPECT_EQ(graph.videoSink->EndOfStreamCount(), run + 1);
    }
}

TEST(StreamUtilityGraph, FreshGraphsOneAfterAnotherEachStartUnsignalled) {
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr);
        ExportLikeGraph graph(n % 3 == 0 ? 1 : 40);
        ExpectOneCompleteRun(graph, n % 3 == 0 ? 1 : 40, 0);
    }
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr);
}

TEST(StreamUtilityGraph, AStopBeforeTheVideoEndsLeavesTheEventClear) {
    ASSERT_EQ(OpenEventW(SYNCHRONIZE, FALSE, VideoEndEventName), nullptr);
    ExportLikeGraph graph(-1);
    ASSERT_EQ(graph.g.control->Run(), S_OK);
    ASSERT_TRUE(graph.videoSink->WaitForSamples(5, 10000));
    ASSERT_TRUE(graph.audioSink->WaitForSamples(2, 10000));
    ASSERT_EQ(graph.g.control->Stop(), S_OK);
    EXPECT_EQ(graph.audioSink->EndOfStreamCount(), 0);
    HANDLE watch = CreateVideoEndEvent(graph.g.builder);
    EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_TIMEOUT);
    CloseHandle(watch);
}

} // namespace
