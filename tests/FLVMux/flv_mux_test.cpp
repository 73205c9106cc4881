// FlvMux as a filter: its pins and types, what its pins deliver and when, the end of the stream,
// and the hand-over of every output sample's reference to the receiver.
#include <gtest/gtest.h>

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "AudioEncoder/Mp3Record.h"
#include "FLVMux/FlvMux.h"
#include "FLVMux/flv_test_tags.h"
#include "VideoEncoder/FlvH263MediaType.h"
#include "support/graph_helpers.h"
#include "support/test_filters.h"

namespace {

// Identifies the sink to CBaseFilter's constructor; the tests create the sink directly through
// Create and never look it up by this value.
DEFINE_GUID(CLSID_HandOverSink, 0x5A1E0C3B, 0x7D2F, 0x4E6A, 0x9C, 0x11, 0x2B, 0x3D, 0x4F, 0x5E, 0x6A, 0x01);

// A receiver that follows the multiplexer's hand-over: it keeps a copy of each sample and
// releases the reference it was given, noting whether that was the last one.
class HandOverSink : public CBaseFilter {
  public:
    struct Received {
        std::vector<uint8_t> bytes;
        ULONG refsAfterRelease;
    };

    // A new base-class object starts with a count of zero, so the query gives *pp the only
    // reference. The returned pointer is borrowed: it serves to reach the sink's own methods and
    // is valid only while a reference taken through *pp is held.
    static HandOverSink* Create(IBaseFilter** pp) {
        auto* f = new HandOverSink();
        f->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(pp));
        return f;
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

    std::vector<Received> Samples() {
        std::lock_guard<std::mutex> g(m_data);
        return m_samples;
    }
    int EndOfStreams() {
        std::lock_guard<std::mutex> g(m_data);
        return m_eos;
    }
    IMemAllocator* Allocator() { return m_pin.PeekAllocator(); }
    // Every tag received so far, in order.
    std::vector<flvtest::Tag> Tags() {
        // Joins the samples before parsing, because a tag may run on from one sample into the
        // next, as the 3 MiB picture does further down.
        std::vector<uint8_t> all;
        for (const auto& s : Samples())
            all.insert(all.end(), s.bytes.begin(), s.bytes.end());
        return flvtest::ParseTags(all);
    }

  private:
    class Pin : public CBaseInputPin {
      public:
        explicit Pin(HandOverSink* f)
            : CBaseInputPin(L"HandOverSink", f, &f->m_lock, nullptr, L"In"), m_f(f) {}
        HRESULT CheckMediaType(const CMediaType* mt) override {
            return mt && *mt->Type() == MEDIATYPE_Stream ? S_OK : E_FAIL;
        }
        HRESULT Receive(IMediaSample* s) override {
            // The base class checks the pin's state, but the sample is recorded and released
            // whatever it answers, since the reference has been handed over either way.
            HRESULT hr = CBaseInputPin::Receive(s);
            Received r;
            BYTE* data = nullptr;
            s->GetPointer(&data);
            r.bytes.assign(data, data + s->GetActualDataLength());
            // By the usual IMemInputPin contract a receiver leaves the caller's reference alone;
            // here it drops it. Zero means that nobody else holds the sample. The bytes have to be
            // copied before this call, because the buffer can be refilled as soon as the allocator
            // has it back.
            r.refsAfterRelease = s->Release();
            std::lock_guard<std::mutex> g(m_f->m_data);
            m_f->m_samples.push_back(std::move(r));
            return hr;
        }
        HRESULT EndOfStream() override {
            std::lock_guard<std::mutex> g(m_f->m_data);
            ++m_f->m_eos;
            return S_OK;
        }

      private:
        HandOverSink* m_f;
    };

    HandOverSink() : CBaseFilter(L"HandOverSink", nullptr, &m_lock, CLSID_HandOverSink), m_pin(this) {}
    CCritSec m_lock;
    Pin m_pin;
    // Guards m_samples and m_eos. It is separate from m_lock, which is the lock given to the base
    // filter and the pin.
    std::mutex m_data;
    std::vector<Received> m_samples;
    int m_eos = 0;
};

std::vector<uint8_t> Picture(size_t n, uint8_t fill) {
    return std::vector<uint8_t>(n, fill);
}

// A run of count Mp3Records of n bytes each.
std::vector<uint8_t> Records(int count, uint32_t n) {
    std::vector<uint8_t> run;
    const std::vector<uint8_t> mp3(n, 0xA7);
    for (int i = 0; i < count; ++i) {
        const size_t at = run.size();
        // The resize may move the storage, so the write position is worked out from run.data()
        // again for each record.
        run.resize(at + kMp3RecordLengthBytes + n);
        WriteMp3Record(run.data() + at, mp3.data(), n);
    }
    return run;
}

// A running multiplexer whose output goes to a HandOverSink; the test feeds the inputs itself.
struct MuxRig {
    // The output is joined before the graph runs, so that the output is ready to deliver when the
    // first picture arrives. The inputs stay unconnected: the test calls Receive on them directly,
    // in whatever order the case needs.
    explicit MuxRig(bool sound, int fps = 30) {
        EXPECT_EQ(CreateFlvMux(sound, fps, reinterpret_cast<void**>(&mux)), S_OK);
        sink = HandOverSink::Create(&sinkFilter);
        graph.Add(mux, L"Mux");
        graph.Add(sinkFilter, L"Sink");
        EXPECT_EQ(graph.Join(mux, 0, sinkFilter, 0), S_OK);
        PinOf(mux, PINDIR_INPUT, 0).CopyTo(&video);
        PinOf(mux, PINDIR_INPUT, 1).CopyTo(&audio);
        EXPECT_EQ(graph.control->Run(), S_OK);
    }
    // Gives each test that uses a rig the same closing checks. The graph is stopped first, then
    // the samples still out are counted on the output's allocator and in the input pool.
    ~MuxRig() {
        graph.control->Stop();
        EXPECT_EQ(OutstandingSamples(sink->Allocator()), 0) << "every delivered sample came back";
        EXPECT_EQ(pool.Outstanding(), 0) << "the inputs keep no sample";
        for (const auto& s : sink->Samples())
            EXPECT_EQ(s.refsAfterRelease, 0u) << "the multiplexer kept no reference of its own";
    }
    HRESULT Video(const std::vector<uint8_t>& picture, bool key) {
        return CComQIPtr<IMemInputPin>(video)->Receive(pool.Sample(picture, key));
    }
    HRESULT Audio(const std::vector<uint8_t>& records) {
        return CComQIPtr<IMemInputPin>(audio)->Receive(pool.Sample(records));
    }

    // Declared first and therefore destroyed last, after the filters that were given its samples.
    // A sample holds 64 KiB, so a larger picture needs a pool of its own.
    SamplePool pool{4, 1 << 16};
    TestGraph graph;
    CComPtr<IBaseFilter> mux, sinkFilter;
    // Borrowed: sinkFilter holds the reference that keeps the sink alive.
    HandOverSink* sink = nullptr;
    CComPtr<IPin> video, audio;
};

std::wstring PinName(IPin* pin) {
    PIN_INFO info = {};
    pin->QueryPinInfo(&info);
    // QueryPinInfo adds a reference to the filter it reports, and the caller has to release it.
    if (info.pFilter) info.pFilter->Release();
    return info.achName;
}

// PinOf counts within one direction, while GetPin numbers all the pins: 0 video, 1 output, 2
// audio. The audio input is therefore input 1 for PinOf but pin 2 for GetPin, and 3 is the first
// index past the end.
TEST(FlvMux, ThreePinsWithVideoTheFirstInput) {
    CComPtr<IBaseFilter> mux;
    ASSERT_EQ(CreateFlvMux(FALSE, 25, reinterpret_cast<void**>(&mux)), S_OK);
    CLSID clsid;
    EXPECT_EQ(mux->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_FlvMux);
    EXPECT_EQ(PinName(PinOf(mux, PINDIR_INPUT, 0)), L"Video In");
    EXPECT_EQ(PinName(PinOf(mux, PINDIR_INPUT, 1)), L"Audio In");
    EXPECT_EQ(PinName(PinOf(mux, PINDIR_OUTPUT, 0)), L"stream out");
    EXPECT_EQ(PinOf(mux, PINDIR_INPUT, 2), nullptr);
    EXPECT_EQ(PinOf(mux, PINDIR_OUTPUT, 1), nullptr);
    auto* filter = static_cast<FlvMux*>(mux.p);
    EXPECT_EQ(filter->GetPinCount(), 3);
    EXPECT_EQ(filter->GetPin(3), nullptr);

    // The one type the output proposes.
    CComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(PinOf(mux, PINDIR_OUTPUT, 0)->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
    EXPECT_EQ(mt->majortype, MEDIATYPE_Stream);
    EXPECT_EQ(mt->subtype, GUID_NULL);
    EXPECT_EQ(mt->formattype, GUID_NULL);
    // Fixed samples of size 1 describe a plain run of bytes, in which a sample may have any
    // length.
    EXPECT_TRUE(mt->bFixedSizeSamples);
    EXPECT_EQ(mt->lSampleSize, 1u);
    DeleteMediaType(mt);
    EXPECT_EQ(types->Next(1, &mt, nullptr), S_FALSE);
    CMediaType any;
    // A negative index is an error, unlike running past the last type, which ends the enumeration
    // above with S_FALSE.
    EXPECT_EQ(filter->GetPin(1)->GetMediaType(-1, &any), E_INVALIDARG);
}

TEST(FlvMux, FrameRateMustBePositive) {
    for (int fps : {0, -25}) {
        // The non-null start value shows that a failed creation clears the caller's pointer
        // instead of leaving it as it was.
        void* mux = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateFlvMux(TRUE, fps, &mux), E_INVALIDARG);
        EXPECT_EQ(mux, nullptr);
    }
}

CMediaType StreamType(const GUID& subtype, const GUID& format = FORMAT_None) {
    CMediaType mt(&MEDIATYPE_Stream);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&format);
    return mt;
}

struct TypeCase {
    const char* name;
    int pin; // GetPin index: 0 video, 1 output, 2 audio
    CMediaType type;
    HRESULT answer;
};

class FlvMuxTypes : public testing::TestWithParam<TypeCase> {};

TEST_P(FlvMuxTypes, EachPinTakesItsOwnStream) {
    const TypeCase& c = GetParam();
    CComPtr<IBaseFilter> mux;
    ASSERT_EQ(CreateFlvMux(TRUE, 25, reinterpret_cast<void**>(&mux)), S_OK);
    CBasePin* pin = static_cast<FlvMux*>(mux.p)->GetPin(c.pin);
    EXPECT_EQ(pin->CheckMediaType(&c.type), c.answer);
    // Checked with each case, whatever its type, so that all three pins are seen to refuse null
    // with its own error code.
    EXPECT_EQ(pin->CheckMediaType(nullptr), E_POINTER);
}

// video_format differs from video_h263 only in its format type, which shows that a matching
// subtype is not enough. The two input pins each get the other's subtype once, and out_stream is
// the same type that the output proposes.
INSTANTIATE_TEST_SUITE_P(
    Types, FlvMuxTypes,
    testing::Values(TypeCase{"video_h263", 0, StreamType(MEDIASUBTYPE_FlvH263), S_OK},
                    TypeCase{"video_mp3", 0, StreamType(MEDIASUBTYPE_MPEG1Packet), E_INVALIDARG},
                    TypeCase{"video_format", 0, StreamType(MEDIASUBTYPE_FlvH263, FORMAT_VideoInfo),
                             E_INVALIDARG},
                    TypeCase{"audio_mp3", 2, StreamType(MEDIASUBTYPE_MPEG1Packet), S_OK},
                    TypeCase{"audio_h263", 2, StreamType(MEDIASUBTYPE_FlvH263), E_INVALIDARG},
                    TypeCase{"out_stream", 1, StreamType(GUID_NULL, GUID_NULL), S_OK},
                    TypeCase{"out_video", 1, CMediaType(&MEDIATYPE_Video), E_INVALIDARG}),
    [](const testing::TestParamInfo<TypeCase>& i) { return std::string(i.param.name); });

// At 25 fps a frame lasts 40 ms, so the five pictures carry the times 0, 40, 80, 120 and 160. With
// no sound to wait for, each Receive has delivered its picture by the time it returns, which is
// why the sample count can be checked inside the loop. The audio pin still answers S_OK, and the
// end of the video alone ends the output.
TEST(FlvMux, WithoutSoundEachPictureGoesOutAtOnceAndTheEndFollowsTheVideo) {
    MuxRig rig(false, 25);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rig.Video(Picture(100 + size_t(k), uint8_t(k)), k == 0), S_OK);
        EXPECT_EQ(rig.sink->Samples().size(), size_t(k + 1));
    }
    EXPECT_EQ(rig.Video({}, false), S_OK) << "an empty picture is a tag too";
    EXPECT_EQ(rig.Audio(Records(2, 417)), S_OK) << "no sound to take: dropped";
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    EXPECT_EQ(rig.sink->EndOfStreams(), 1);
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    EXPECT_EQ(rig.sink->EndOfStreams(), 1) << "a second end changes nothing";

    const auto tags = rig.sink->Tags();
    ASSERT_EQ(tags.size(), 5u);
    const uint32_t times[] = {0, 40, 80, 120, 160};
    for (size_t k = 0; k < tags.size(); ++k) {
        EXPECT_EQ(tags[k].type, 9);
        EXPECT_EQ(tags[k].time, times[k]);
        // Only the first picture was sent as a key frame, hence 0x12 for it and 0x22 for the
        // others.
        EXPECT_EQ(tags[k].codec, k == 0 ? 0x12 : 0x22);
    }
    EXPECT_EQ(tags[4].payload.size(), 0u);
}

// The parameter says which input ends first: true for the video, false for the audio.
class FlvMuxEnd : public testing::TestWithParam<bool> {};

// The video outlasts the sound: 10 frames at 30 fps (333 ms) against 8 MP3 frames (209 ms).
TEST_P(FlvMuxEnd, EverythingQueuedGoesOutInTimeOrderThenTheEnd) {
    const bool videoEndsFirst = GetParam();
    MuxRig rig(true, 30);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(rig.Video(Picture(50, uint8_t(k)), k % 5 == 0), S_OK);
    EXPECT_EQ(rig.Audio(Records(3, 417)), S_OK);
    EXPECT_EQ(rig.Audio({}), S_OK) << "an empty audio sample yields nothing";
    EXPECT_EQ(rig.Audio(Records(5, 418)), S_OK);
    // Three records (0, 26, 52) release frame 0, whose period ends at 33, with the sound of 0 and
    // 26. The next five (78 to 182) release only frame 1 with the sound of 52, as an arrival
    // delivers one sample. That makes 5 of the 18 tags; the other 13 are out once both inputs have
    // ended.
    const size_t beforeTheEnd = rig.sink->Tags().size();
    EXPECT_LT(beforeTheEnd, 18u) << "the last frames wait for sound that never comes";

    (videoEndsFirst ? rig.video : rig.audio)->EndOfStream();
    EXPECT_EQ(rig.sink->EndOfStreams(), 0) << "the other input has not ended";
    (videoEndsFirst ? rig.audio : rig.video)->EndOfStream();
    EXPECT_EQ(rig.sink->EndOfStreams(), 1);
    rig.video->EndOfStream();
    EXPECT_EQ(rig.sink->EndOfStreams(), 1) << "a repeated end of the video changes nothing";
    rig.audio->EndOfStream();
    EXPECT_EQ(rig.sink->EndOfStreams(), 2) << "each end of the audio after the video's passes on";

    const auto tags = rig.sink->Tags();
    ASSERT_EQ(tags.size(), 18u) << "nothing queued is lost at the end";
    int videoTags = 0;
    uint32_t last = 0;
    for (const auto& t : tags) {
        videoTags += t.type == 9;
        // Tag times are truncated running sums: a tag may lie up to 1 ms before the one ahead.
        EXPECT_GE(t.time + 1, last);
        // Keeps the highest time so far, so that several small steps back cannot add up unnoticed.
        last = std::max(last, t.time);
    }
    EXPECT_EQ(videoTags, 10);
    EXPECT_EQ(tags.back().type, 9);
    // Frame 9 starts at 9 x 33.3 = 300 ms, long after the last sound tag at 182.
    EXPECT_EQ(tags.back().time, 300u);
    for (const auto& s : rig.sink->Samples()) {
        ASSERT_FALSE(s.bytes.empty());
        EXPECT_EQ(s.bytes[0], 9) << "every sample starts with a video tag";
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, FlvMuxEnd, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return std::string(i.param ? "video_ends_first" : "audio_ends_first");
});

// One arrival delivers at most one sample: one video tag with the audio of its period.
struct ArrivalCase {
    const char* name;
    bool sound;
    // Each step: 'v' one picture, 'a' a run of records (count), 'e' an empty audio sample; then
    // the tags of the one sample that step delivers ("" for none).
    struct Step {
        char kind;
        int records;
        const char* sample;
    };
    std::vector<Step> steps;
};

// Writes each tag as its kind, its time and a space, so a picture at 0 with sound at 0 and 26
// becomes "v0 a0 a26 ". The expected strings need that trailing space.
std::string DescribeTags(const std::vector<flvtest::Tag>& tags) {
    std::string s;
    for (const auto& t : tags)
        s += (t.type == 9 ? "v" : "a") + std::to_string(t.time) + " ";
    return s;
}

class FlvMuxArrivals : public testing::TestWithParam<ArrivalCase> {};

TEST_P(FlvMuxArrivals, EachArrivalDeliversAtMostOneSample) {
    const ArrivalCase& c = GetParam();
    MuxRig rig(c.sound, 30);
    size_t seen = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const auto& step = c.steps[i];
        HRESULT hr = S_OK;
        // Only a picture in step 0 is a key frame. In sound_first none is, which does not matter
        // here because the codec byte is not compared.
        if (step.kind == 'v') hr = rig.Video(Picture(20, uint8_t(i)), i == 0);
        if (step.kind == 'a') hr = rig.Audio(Records(step.records, 417));
        if (step.kind == 'e') hr = rig.Audio({});
        EXPECT_EQ(hr, S_OK) << "step " << i;
        const auto samples = rig.sink->Samples();
        const size_t expected = *step.sample ? 1 : 0;
        // Compares with the count after the step before, so a second sample from one arrival fails
        // just as a missing one does.
        ASSERT_EQ(samples.size(), seen + expected) << "step " << i;
        if (expected) {
            EXPECT_EQ(DescribeTags(flvtest::ParseTags(samples.back().bytes)), step.sample) << "step " << i;
        }
        seen = samples.size();
    }
}

// In sound_first the seven records reach 156, past the limits 33 and 66, so both pictures leave as
// they arrive. In a_run_of_records_is_one_sample the third record, at 52, passes the limit of 33
// and releases the picture, but belongs to the next period and stays queued.
INSTANTIATE_TEST_SUITE_P(
    Pacing, FlvMuxArrivals,
    testing::Values(
        // Limits at 30 fps: 33, 66, 99, 133, 166, 199, 233. The run of eight records (0 .. 182)
        // makes four pictures ready and one more record (208) two more; each arrival delivers
        // the next one, until video 200 waits for sound at or past 233.
        ArrivalCase{"pictures_wait_then_one_per_arrival",
                    true,
                    {{'v', 0, ""},
                     {'v', 0, ""},
                     {'v', 0, ""},
                     {'v', 0, ""},
                     {'a', 8, "v0 a0 a26 "},
                     {'v', 0, "v33 a52 "},
                     {'e', 0, ""},
                     {'a', 1, "v66 a78 "},
                     {'v', 0, "v100 a104 a130 "},
                     {'v', 0, "v133 a156 "},
                     {'v', 0, "v166 a182 "},
                     {'v', 0, ""}}},
        ArrivalCase{"a_run_of_records_is_one_sample", true, {{'v', 0, ""}, {'a', 3, "v0 a0 a26 "}}},
        ArrivalCase{"sound_first", true, {{'a', 7, ""}, {'v', 0, "v0 a0 a26 "}, {'v', 0, "v33 a52 "}}},
        ArrivalCase{
            "without_sound_each_picture", false, {{'v', 0, "v0 "}, {'v', 0, "v33 "}, {'v', 0, "v66 "}}}),
    [](const testing::TestParamInfo<ArrivalCase>& i) { return std::string(i.param.name); });

// The one picture takes the sound of 0 and 26 with it, as its period ends at 33. The records at
// 52, 78, 104 and 130 have no picture to travel with and must still come out at the end: 1 + 6 = 7
// tags.
TEST(FlvMux, SoundThatOutlastsTheVideoFollowsTheLastFrame) {
    MuxRig rig(true, 30);
    EXPECT_EQ(rig.Video(Picture(50, 1), true), S_OK);
    EXPECT_EQ(rig.Audio(Records(6, 417)), S_OK); // 157 ms of sound against 33 ms of video
    rig.video->EndOfStream();
    rig.audio->EndOfStream();
    const auto tags = rig.sink->Tags();
    ASSERT_EQ(tags.size(), 7u);
    EXPECT_EQ(tags[0].type, 9);
    for (size_t i = 1; i < tags.size(); ++i) {
        EXPECT_EQ(tags[i].type, 8);
        EXPECT_EQ(tags[i].codec, 0x2F);
        EXPECT_EQ(tags[i].payload.size(), 417u);
    }
}

// The length is little-endian, so 0xE8, 0x03 gives 232 + 3 x 256 = 1,000. The two whole records
// ahead of it still become tags at 0 and 26 ms, and Receive answers S_OK, so the caller sees no
// failure.
TEST(FlvMux, ARunWhoseLastRecordOverrunsItsSampleIsTakenUpToTheFault) {
    MuxRig rig(true, 30);
    std::vector<uint8_t> run = Records(2, 417);
    const std::vector<uint8_t> broken = {0xE8, 0x03, 0, 0, 1, 2, 3}; // claims 1,000 bytes, has 3
    run.insert(run.end(), broken.begin(), broken.end());
    EXPECT_EQ(rig.Video(Picture(50, 1), true), S_OK);
    EXPECT_EQ(rig.Audio(run), S_OK) << "a damaged run is dropped from its fault on";
    rig.video->EndOfStream();
    rig.audio->EndOfStream();
    const auto tags = rig.sink->Tags();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[1].payload.size(), 417u);
    EXPECT_EQ(tags[2].payload.size(), 417u);
    EXPECT_EQ(tags[2].time, 26u);
}

// The picture's 3,145,728 bytes and the 16 that a tag adds make 3,145,744, more than one output
// buffer holds. The tag is cut across two samples, and only joining them gives back a tag that can
// be parsed.
TEST(FlvMux, APictureLargerThanAnOutputSampleIsSpreadOverSeveral) {
    MuxRig rig(false, 25);
    SamplePool big(1, 3 << 20);
    std::vector<uint8_t> picture(3 << 20);
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats, so most lost or
    // shifted pieces would show up in the payload comparison.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 7);
    EXPECT_EQ(CComQIPtr<IMemInputPin>(rig.video)->Receive(big.Sample(picture, true)), S_OK);
    rig.video->EndOfStream();
    const auto samples = rig.sink->Samples();
    ASSERT_EQ(samples.size(), 2u);
    for (const auto& s : samples)
        EXPECT_LE(s.bytes.size(), size_t(FlvMuxPinOut::kBufferBytes));
    const auto tags = rig.sink->Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].payload, picture);
    // This pool is declared after the rig and so destroyed before it; the multiplexer must have
    // let go of the sample by now.
    EXPECT_EQ(big.Outstanding(), 0);
}

// The first picture arrives before there is a connection or a running graph. It is accepted, takes
// time 0 and stays queued through Join and Run, so the second picture gets 40. The different
// sizes, 10 and 20 bytes, tell the two apart.
TEST(FlvMux, WhileTheOutputIsUnconnectedTagsWait) {
    CComPtr<IBaseFilter> mux, sinkFilter;
    ASSERT_EQ(CreateFlvMux(FALSE, 25, reinterpret_cast<void**>(&mux)), S_OK);
    SamplePool pool(2, 256);
    CComQIPtr<IMemInputPin> video(PinOf(mux, PINDIR_INPUT, 0));
    EXPECT_EQ(video->Receive(pool.Sample(Picture(10, 1), true)), S_OK);
    EXPECT_EQ(video->Receive(nullptr), E_POINTER);
    // The waiting tag holds its own copy of the picture: the input sample is already back in its
    // pool while the tag is still queued.
    EXPECT_EQ(pool.Outstanding(), 0);

    HandOverSink* sink = HandOverSink::Create(&sinkFilter);
    TestGraph g;
    g.Add(mux, L"Mux");
    g.Add(sinkFilter, L"Sink");
    ASSERT_EQ(g.Join(mux, 0, sinkFilter, 0), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    EXPECT_EQ(video->Receive(pool.Sample(Picture(20, 2), false)), S_OK);
    ASSERT_EQ(sink->Tags().size(), 1u) << "an arrival delivers one sample: the backlog shrinks by one";
    EXPECT_EQ(CComQIPtr<IPin>(video)->EndOfStream(), S_OK);
    const auto tags = sink->Tags();
    ASSERT_EQ(tags.size(), 2u) << "the end of the stream delivers the rest";
    EXPECT_EQ(tags[0].time, 0u);
    EXPECT_EQ(tags[0].payload.size(), 10u);
    EXPECT_EQ(tags[1].time, 40u);
    // There is no MuxRig here, so the test stops the graph and counts the output samples itself.
    g.control->Stop();
    EXPECT_EQ(OutstandingSamples(sink->Allocator()), 0);
}

} // namespace
