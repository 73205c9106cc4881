// The multiplexers' one input pin, on both containers: its answers, and the bound on how far one
// input runs ahead of the other. An input whose backlog is full waits in Receive until the other
// input catches up, ends, flushes or the filter stops; a host that delivers both inputs from one
// thread still finishes. Whatever the threads, the file's bytes are the same.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FLVMux/FlvMux.h"
#include "SWFMux/SwfMux.h"
#include "support/graph_helpers.h"
#include "support/handover_sink.h"
#include "support/no_buffer_sample.h"
#include "support/sample_feeder.h"
#include "support/test_filters.h"

namespace {
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

enum class Container { Flv, Swf };

// A case of a table, on one container; every case runs on both.
template <class Case> struct OnContainer {
    Container container;
    Case c;
};

template <class Case, size_t N> std::vector<OnContainer<Case>> OnBoth(const Case (&cases)[N]) {
    std::vector<OnContainer<Case>> all;
    for (Container container : {Container::Flv, Container::Swf})
        for (const Case& c : cases)
            all.push_back({container, c});
    return all;
}

template <class Case> std::string CaseName(const ::testing::TestParamInfo<OnContainer<Case>>& info) {
    return std::string(info.param.container == Container::Flv ? "Flv_" : "Swf_") + info.param.c.name;
}

constexpr int kFps = 25;
constexpr int kRecordsPerRun = 8;

Bytes PictureBytes(int n) {
    return Bytes(size_t(40 + n % 13), uint8_t(n));
}

Bytes RunBytes(int run) {
    std::vector<Bytes> records;
    for (int i = 0; i < kRecordsPerRun; ++i)
        records.push_back(Bytes(size_t(60 + (run + i) % 5), uint8_t(0x80 + run + i)));
    return RecordRun(records);
}

// The multiplexer with sound in a running graph, its output joined to a sink that takes over
// every sample; the test feeds the inputs itself, from the threads it chooses.
struct Rig {
    explicit Rig(Container c, bool sound = true) {
        IBaseFilter* raw = nullptr;
        if (c == Container::Flv)
            EXPECT_EQ(CreateFlvMux(sound, kFps, reinterpret_cast<void**>(&raw)), S_OK);
        else
            EXPECT_EQ(CreateSwfMux(sound, 44100, kFps, reinterpret_cast<void**>(&raw)), S_OK);
        filter.Attach(raw);
        sink = HandOverSink::Create(&sinkFilter);
        graph.Add(filter, L"Mux");
        graph.Add(sinkFilter, L"Sink");
        EXPECT_EQ(graph.Join(filter, 0, sinkFilter, 0), S_OK);
        video = PinOf(filter, PINDIR_INPUT, 0);
        audio = PinOf(filter, PINDIR_INPUT, 1);
        EXPECT_EQ(graph.control->Run(), S_OK);
    }
    ~Rig() { graph.control->Stop(); }

    MuxFilter* Mux() const { return static_cast<MuxFilter*>(filter.p); }
    MuxInputGate& Gate() const { return Mux()->Gate(); }
    HRESULT Send(IPin* pin, const Bytes& bytes) {
        CComPtr<IMediaSample> sample = feeder.Make(bytes);
        EXPECT_NE(sample, nullptr);
        return CComQIPtr<IMemInputPin>(pin)->Receive(sample);
    }
    void Picture(int n) { EXPECT_EQ(Send(video, PictureBytes(n)), S_OK); }
    void Run(int n) { EXPECT_EQ(Send(audio, RunBytes(n)), S_OK); }
    size_t AudioBacklog() const {
        CAutoLock lock(Mux()->StreamLock());
        return Mux()->Logic().Backlog(MuxSide::Audio);
    }
    Bytes Written() const {
        Bytes all;
        for (const auto& s : sink->Samples())
            all.insert(all.end(), s.data.begin(), s.data.end());
        return all;
    }

    SampleFeeder feeder{1 << 16, 8};
    TestGraph graph;
    CComPtr<IBaseFilter> filter, sinkFilter;
    HandOverSink* sink = nullptr;
    CComPtr<IPin> video, audio;
};

// Waits, without a time limit of its own, until the condition holds.
void WaitUntil(const std::function<bool()>& condition) {
    while (!condition())
        std::this_thread::sleep_for(1ms);
}

// Far more sound than the bound lets run ahead, and the pictures it spans.
constexpr int kRuns = int(MuxLogic::kMaxBacklog) / kRecordsPerRun * 3;
constexpr int kPictures = kRuns * kRecordsPerRun * 1152 * kFps / 44100 + 5;

void SendPictures(Rig& rig, int from, int to) {
    for (int n = from; n < to; ++n)
        rig.Picture(n);
}
void SendRuns(Rig& rig, int from, int to) {
    for (int n = from; n < to; ++n)
        rig.Run(n);
}
void EndBoth(Rig& rig) {
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    EXPECT_EQ(rig.audio->EndOfStream(), S_OK);
}

// The file as one thread gives it, picture and sound in step.
Bytes Reference(Container c) {
    Rig rig(c);
    for (int n = 0, r = 0; n < kPictures || r < kRuns; ++n, ++r) {
        if (n < kPictures) rig.Picture(n);
        if (r < kRuns) rig.Run(r);
    }
    EndBoth(rig);
    return rig.Written();
}

struct FeedCase {
    const char* name;
    // Feeds the rig: every picture and run, then both ends of stream.
    void (*feed)(Rig& rig);
};

const FeedCase kFeeds[] = {
    {"TwoThreadsTheSoundWaitsForThePictures",
     [](Rig& rig) {
         rig.Gate().SetStallLimit(24h); // however slow the threads start, only pictures end the wait
         std::atomic<size_t> backlogWhileWaiting{0};
         std::atomic<bool> first{false};
         std::thread pictures([&] {
             rig.Picture(0);
             first = true;
             // The sound thread reaches its bound and waits while no picture comes.
             WaitUntil([&] { return rig.Gate().Waiting(MuxSide::Audio); });
             backlogWhileWaiting = rig.AudioBacklog();
             SendPictures(rig, 1, kPictures);
             EXPECT_EQ(rig.video->EndOfStream(), S_OK);
         });
         std::thread sound([&] {
             WaitUntil([&] { return first.load(); }); // a wait needs pictures from another thread
             SendRuns(rig, 0, kRuns);
             EXPECT_EQ(rig.audio->EndOfStream(), S_OK);
         });
         pictures.join();
         sound.join();
         EXPECT_GE(backlogWhileWaiting.load(), MuxLogic::kMaxBacklog);
         EXPECT_LT(backlogWhileWaiting.load(), MuxLogic::kMaxBacklog + kRecordsPerRun) << "the bound held";
         EXPECT_FALSE(rig.Gate().Stalled(MuxSide::Audio));
     }},
    {"OneThreadAllTheSoundFirst",
     [](Rig& rig) {
         SendRuns(rig, 0, kRuns);
         SendPictures(rig, 0, kPictures);
         EndBoth(rig);
     }},
    {"OneThreadThePicturesFallBehind",
     [](Rig& rig) {
         rig.Picture(0);
         SendRuns(rig, 0, kRuns); // the pictures come from this thread: waiting would never end
         SendPictures(rig, 1, kPictures);
         EndBoth(rig);
         EXPECT_FALSE(rig.Gate().Stalled(MuxSide::Audio)) << "no wait was entered";
     }},
    {"ThePictureThreadFallsSilentAndTheSoundStopsWaiting",
     [](Rig& rig) {
         rig.Gate().SetStallLimit(20ms);
         std::thread([&] { rig.Picture(0); }).join();
         // The rest comes from this thread, which waits once for the silent picture thread.
         SendRuns(rig, 0, kRuns);
         EXPECT_TRUE(rig.Gate().Stalled(MuxSide::Audio));
         SendPictures(rig, 1, kPictures);
         EndBoth(rig);
     }},
};

class MuxInputThreads : public ::testing::TestWithParam<OnContainer<FeedCase>> {};

TEST_P(MuxInputThreads, TheFileIsTheSameWhateverTheThreads) {
    const Bytes expected = Reference(GetParam().container);
    ASSERT_GT(expected.size(), size_t(kPictures) * 40);
    Rig rig(GetParam().container);
    GetParam().c.feed(rig);
    EXPECT_EQ(rig.sink->EndOfStreamCount(), 1);
    EXPECT_TRUE(rig.Written() == expected) << "same bytes in the same order";
}

INSTANTIATE_TEST_SUITE_P(Cases, MuxInputThreads, ::testing::ValuesIn(OnBoth(kFeeds)), CaseName<FeedCase>);

// What releases a sound thread that waits for pictures that do not come.
struct ReleaseCase {
    const char* name;
    void (*release)(Rig& rig);
    bool videoEnds; // the end of stream reaches the writer afterwards
};

const ReleaseCase kReleases[] = {
    {"PicturesThatCatchUp",
     [](Rig& rig) {
         for (int n = 1; rig.AudioBacklog() >= MuxLogic::kMaxBacklog; ++n)
             rig.Picture(n);
     },
     false},
    {"TheEndOfThePictures", [](Rig& rig) { EXPECT_EQ(rig.video->EndOfStream(), S_OK); }, true},
    {"AFlushOfTheSound", [](Rig& rig) { EXPECT_EQ(rig.audio->BeginFlush(), S_OK); }, false},
    {"AFlushOfThePictures", [](Rig& rig) { EXPECT_EQ(rig.video->BeginFlush(), S_OK); }, false},
    {"AStop", [](Rig& rig) { EXPECT_EQ(rig.graph.control->Stop(), S_OK); }, false},
};

class MuxInputWait : public ::testing::TestWithParam<OnContainer<ReleaseCase>> {};

TEST_P(MuxInputWait, EndsWhenReleased) {
    Rig rig(GetParam().container);
    rig.Gate().SetStallLimit(24h); // only the release can end the wait
    rig.Picture(0);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread sound([&] {
        for (int r = 0; !stop; ++r) {
            rig.Run(r);
            ++sent;
        }
    });
    WaitUntil([&] { return rig.Gate().Waiting(MuxSide::Audio); });
    const int sentBefore = sent;
    stop = true;
    GetParam().c.release(rig);
    sound.join(); // hangs (and the test times out) if the wait is not released
    EXPECT_EQ(sent, sentBefore + 1);
    if (GetParam().c.videoEnds) {
        EXPECT_EQ(rig.audio->EndOfStream(), S_OK);
        EXPECT_EQ(rig.sink->EndOfStreamCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MuxInputWait, ::testing::ValuesIn(OnBoth(kReleases)), CaseName<ReleaseCase>);

// The answers of the one input pin, the same on both containers: a unit the logic refuses is
// dropped with S_OK, as a damaged unit is.
enum class Kind { Unit, Empty, NoBuffer, Damaged, NoSample };
struct AnswerCase {
    const char* name;
    bool sound; // the multiplexer was made with sound
    int pin;    // input index: 0 pictures, 1 sound
    Kind kind;
    HRESULT answer;
};

const AnswerCase kAnswers[] = {
    {"APicture", true, 0, Kind::Unit, S_OK},
    {"ARun", true, 1, Kind::Unit, S_OK},
    {"AnEmptyPicture", true, 0, Kind::Empty, S_OK},
    {"AnEmptyRun", true, 1, Kind::Empty, S_OK},
    {"APictureWithoutBuffer", true, 0, Kind::NoBuffer, S_OK},
    {"ARunWithoutBuffer", true, 1, Kind::NoBuffer, S_OK},
    {"ADamagedRunIsDropped", true, 1, Kind::Damaged, S_OK},
    {"SoundWithoutSoundIsDropped", false, 1, Kind::Unit, S_OK},
    {"NoPicture", true, 0, Kind::NoSample, E_POINTER},
    {"NoRun", true, 1, Kind::NoSample, E_POINTER},
};

class MuxInputAnswers : public ::testing::TestWithParam<OnContainer<AnswerCase>> {};

TEST_P(MuxInputAnswers, OnlyAMissingSampleOrMemoryFails) {
    const AnswerCase& c = GetParam().c;
    Rig rig(GetParam().container, c.sound);
    IPin* pin = c.pin == 0 ? rig.video.p : rig.audio.p;
    CComQIPtr<IMemInputPin> input(pin);
    NoBufferSample noBuffer(100);
    Bytes damaged = RunBytes(0);
    damaged.insert(damaged.end(), {0xE8, 0x03, 0, 0, 1, 2}); // claims 1,000 bytes, has 2
    HRESULT hr = E_FAIL;
    switch (c.kind) {
    case Kind::Unit:
        hr = rig.Send(pin, c.pin == 0 ? PictureBytes(1) : RunBytes(1));
        break;
    case Kind::Empty:
        hr = rig.Send(pin, {});
        break;
    case Kind::NoBuffer:
        hr = input->Receive(&noBuffer);
        break;
    case Kind::Damaged:
        hr = rig.Send(pin, damaged);
        break;
    case Kind::NoSample:
        hr = input->Receive(nullptr);
        break;
    }
    EXPECT_EQ(hr, c.answer);
    EXPECT_EQ(rig.feeder.Outstanding(), 0) << "the pin keeps no sample";
}

INSTANTIATE_TEST_SUITE_P(Cases, MuxInputAnswers, ::testing::ValuesIn(OnBoth(kAnswers)), CaseName<AnswerCase>);
} // namespace
