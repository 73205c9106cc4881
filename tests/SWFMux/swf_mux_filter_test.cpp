// The SWF multiplexer as a filter: its pins and their media types, its factory, the traces of
// its input pins, and the frames and ends of stream that reach the writer's side through the
// pins, with the samples' references handed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SWFMux/SwfMux.h"
#include "VideoEncoder/FlvH263MediaType.h"
#include "support/capture_log.h"
#include "support/handover_sink.h"
#include "support/hex.h"
#include "support/no_buffer_sample.h"
#include "support/sample_feeder.h"
#include "support/swf_tags.h"
#include "support/test_filters.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The CComPtr takes over the reference that the factory hands out, so the filter lives as long as
// the returned pointer and its copies.
CComPtr<IBaseFilter> makeMux(BOOL audio, int rate = 44100, int fps = 10) {
    CComPtr<IBaseFilter> mux;
    EXPECT_EQ(CreateSwfMux(audio, rate, fps, reinterpret_cast<void**>(&mux)), S_OK);
    return mux;
}

// An unchecked downcast that adds no reference: it is valid for filters from makeMux(), and only
// while the caller still holds the filter.
SwfMux* muxOf(IBaseFilter* filter) {
    return static_cast<SwfMux*>(filter);
}

// A missing pin yields a readable text, so the comparison fails with a message instead of a crash.
std::wstring pinName(CBasePin* pin) {
    return pin ? std::wstring(pin->Name()) : L"(none)";
}

CMediaType streamType(const GUID& subtype, const GUID& format = FORMAT_None) {
    CMediaType mt(&MEDIATYPE_Stream);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&format);
    return mt;
}

// The multiplexer joined to a sink that takes over every sample, in a running graph; the test
// feeds the input pins itself.
struct MuxRig {
    // The order matters: both filters must be in the graph before ConnectDirect() can join their
    // pins, and the graph is run last, when the connection exists and its allocator can be
    // committed. The input pins stay unconnected.
    explicit MuxRig(BOOL audio) : mux(makeMux(audio)) {
        EXPECT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
        // sinkFilter holds the reference; the raw pointer is for the sink's own methods and must
        // not be used after the rig is gone.
        sink = HandOverSink::Create(&sinkFilter);
        graph->AddFilter(mux, L"Swf Muxer");
        graph->AddFilter(sinkFilter, L"Sink");
        EXPECT_EQ(
            graph->ConnectDirect(PinOf(mux, PINDIR_OUTPUT, 0), PinOf(sinkFilter, PINDIR_INPUT, 0), nullptr),
            S_OK);
        // Detach() and Attach() move the reference from one pointer to the other without counting
        // it twice. Among the inputs, index 0 is the video and 1 the audio.
        video.Attach(PinOf(mux, PINDIR_INPUT, 0).Detach());
        audioPin.Attach(PinOf(mux, PINDIR_INPUT, 1).Detach());
        control = graph;
        EXPECT_EQ(control->Run(), S_OK);
    }
    // Stops the graph while the filters and pins are still alive; the members are released after
    // this body.
    ~MuxRig() { control->Stop(); }

    // Hands the bytes to the pin as an upstream filter would. The local pointer drops its
    // reference on return, so a pin that needs the data later has to copy it.
    HRESULT Send(IPin* pin, const Bytes& bytes) {
        CComQIPtr<IMemInputPin> input(pin);
        CComPtr<IMediaSample> sample = feeder.Make(bytes);
        return input->Receive(sample);
    }
    void Picture(int n) { EXPECT_EQ(Send(video, pictureBytes(n)), S_OK); }
    // Sends records from up to but not including to, all in a single sample, so the audio pin has
    // to split the run itself.
    void Records(int from, int to) {
        std::vector<Bytes> records;
        for (int i = from; i < to; ++i)
            records.push_back(recordBytes(i));
        EXPECT_EQ(Send(audioPin, RecordRun(records)), S_OK);
    }

    // Length and fill both depend on n, so a mixed-up picture cannot pass: n = 3 gives 33 bytes of
    // 0x13. With the 4 bytes before it in the tag, a picture of up to 58 bytes keeps the short
    // record header.
    static Bytes pictureBytes(int n) { return Bytes(size_t(30 + n), uint8_t(0x10 + n)); }
    // Lengths go round from 50 to 56 while the fill keeps rising: record 8 is 51 bytes of 0x88. A
    // wrong split or order therefore changes the joined bytes.
    static Bytes recordBytes(int i) { return Bytes(size_t(50 + i % 7), uint8_t(0x80 + i)); }

    CComPtr<IBaseFilter> mux;
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> sinkFilter;
    HandOverSink* sink = nullptr;
    CComPtr<IPin> video, audioPin;
    CComQIPtr<IMediaControl> control;
    SampleFeeder feeder;
};

// What one delivered frame holds.
struct FrameSummary {
    std::vector<uint16_t> codes;
    // Both numbers start at -1, so a frame without the tag differs from one whose number is 0.
    int frameNum = -1; // of its VIDEOFRAME
    int ratio = -1;    // of a moving PLACEOBJECT2 (0 for the placing one)
    Bytes picture;
    Bytes mp3; // the MP3 bytes of its SOUNDSTREAMBLOCK
};

// Reads a whole frame back into its parts. It expects complete tags, so a frame spread over
// several samples must be joined first.
FrameSummary summarize(const Bytes& frame) {
    FrameSummary s;
    std::vector<SwfTagRecord> tags;
    EXPECT_TRUE(ParseSwfTags(frame.data(), frame.size(), &tags));
    for (const SwfTagRecord& t : tags) {
        s.codes.push_back(t.code);
        // With flags 0x11 the ratio is in bytes 3 and 4, low byte first. The placing record has
        // the character id there, so it counts as 0.
        if (t.code == 26) s.ratio = t.body[0] == 0x11 ? t.body[3] | t.body[4] << 8 : 0;
        if (t.code == 61) {
            s.frameNum = t.body[2] | t.body[3] << 8;
            // Skips the stream id and the frame number, 2 bytes each.
            s.picture.assign(t.body.begin() + 4, t.body.end());
        }
        // The first 4 bytes are sample count and seek; a block with nothing after them leaves mp3
        // empty.
        if (t.code == 19 && t.body.size() > 4) s.mp3.assign(t.body.begin() + 4, t.body.end());
    }
    return s;
}
} // namespace

TEST(SwfMuxFilter, PinsAreVideoOutputAudioWithOrWithoutSound) {
    // Both settings must give the same three pins: switching the sound off does not remove the
    // audio input or shift an index.
    for (BOOL audio : {TRUE, FALSE}) {
        CComPtr<IBaseFilter> filter = makeMux(audio);
        SwfMux* mux = muxOf(filter);
        EXPECT_EQ(mux->GetPinCount(), 3);
        EXPECT_EQ(pinName(mux->GetPin(0)), L"Video In");
        EXPECT_EQ(pinName(mux->GetPin(1)), L"stream out");
        EXPECT_EQ(pinName(mux->GetPin(2)), L"Audio In");
        EXPECT_EQ(mux->GetPin(3), nullptr);
        EXPECT_EQ(mux->GetPin(-1), nullptr);
        EXPECT_EQ(mux->GetPin(0)->Direction(), PINDIR_INPUT);
        EXPECT_EQ(mux->GetPin(1)->Direction(), PINDIR_OUTPUT);
        EXPECT_EQ(mux->GetPin(2)->Direction(), PINDIR_INPUT);

        // Among the inputs, as the export object finds them, the video comes first.
        CComPtr<IPin> firstIn = PinOf(filter, PINDIR_INPUT, 0), secondIn = PinOf(filter, PINDIR_INPUT, 1);
        // Both sides are turned into IPin pointers first, so the same interface of each object is
        // compared.
        EXPECT_EQ(static_cast<IPin*>(firstIn), static_cast<IPin*>(mux->GetPin(0)));
        EXPECT_EQ(static_cast<IPin*>(secondIn), static_cast<IPin*>(mux->GetPin(2)));
        // There is one output, so asking for a second finds nothing.
        EXPECT_EQ(PinOf(filter, PINDIR_OUTPUT, 1), nullptr);

        EXPECT_EQ(std::wstring(mux->GetObjectName()), L"Swf Muxer");
        CLSID clsid;
        EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_SwfMux);
        EXPECT_EQ(mux->NonDelegatingQueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
    }
}

TEST(SwfMuxFilter, MediaTypesEachPinTakesOrRefuses) {
    CComPtr<IBaseFilter> filter = makeMux(TRUE);
    SwfMux* mux = muxOf(filter);
    // Has the subtype and format type that the video input accepts; the major type alone is wrong,
    // so a refusal must come from that check.
    CMediaType video(&MEDIATYPE_Video);
    video.SetSubtype(&MEDIASUBTYPE_FlvH263);
    video.SetFormatType(&FORMAT_None);
    // The pin is the GetPin() index: 0 video input, 1 output, 2 audio input. The inputs check
    // major type, subtype and format type, while the output looks at the major type alone.
    struct Case {
        const char* what;
        int pin;
        CMediaType type;
        HRESULT expected;
    } cases[] = {
        {"pictures on the video input", 0, streamType(MEDIASUBTYPE_FlvH263), S_OK},
        {"records on the video input", 0, streamType(MEDIASUBTYPE_MPEG1Packet), E_INVALIDARG},
        {"pictures with a format type", 0, streamType(MEDIASUBTYPE_FlvH263, FORMAT_VideoInfo), E_INVALIDARG},
        {"pictures as a video major type", 0, video, E_INVALIDARG},
        {"uncompressed video on the video input", 0, VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32), E_INVALIDARG},
        {"records on the audio input", 2, streamType(MEDIASUBTYPE_MPEG1Packet), S_OK},
        {"pictures on the audio input", 2, streamType(MEDIASUBTYPE_FlvH263), E_INVALIDARG},
        {"records with a format type", 2, streamType(MEDIASUBTYPE_MPEG1Packet, FORMAT_WaveFormatEx),
         E_INVALIDARG},
        {"PCM on the audio input", 2, PcmType(44100, 2), E_INVALIDARG},
        {"any stream on the output", 1, streamType(MEDIASUBTYPE_FlvH263, FORMAT_VideoInfo), S_OK},
        {"a bare stream on the output", 1, CMediaType(&MEDIATYPE_Stream), S_OK},
        {"video on the output", 1, VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32), E_INVALIDARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mux->GetPin(c.pin)->CheckMediaType(&c.type), c.expected) << c.what;
        // A null type is reported as E_POINTER by all three pins, apart from the E_INVALIDARG of a
        // type that is merely unsuitable.
        EXPECT_EQ(mux->GetPin(c.pin)->CheckMediaType(nullptr), E_POINTER) << c.what;
    }
}

TEST(SwfMuxFilter, WithoutPaceableRatesTheAudioInputTakesNothing) {
    // Created without sound and a frame rate of 0, the audio input cannot be joined: nothing
    // could pace its records.
    CComPtr<IBaseFilter> filter = makeMux(FALSE, 44100, 0);
    CMediaType records = streamType(MEDIASUBTYPE_MPEG1Packet);
    EXPECT_EQ(muxOf(filter)->GetPin(2)->CheckMediaType(&records), E_INVALIDARG);
    // The same filter still takes pictures: the unusable frame rate closes the audio input alone.
    CMediaType pictures = streamType(MEDIASUBTYPE_FlvH263);
    EXPECT_EQ(muxOf(filter)->GetPin(0)->CheckMediaType(&pictures), S_OK);
}

TEST(SwfMuxFilter, OutputOffersOneStreamType) {
    CComPtr<IBaseFilter> filter = makeMux(TRUE);
    CBasePin* out = muxOf(filter)->GetPin(1);
    // Starts as a full RGB32 type, so a field that GetMediaType() failed to reset would show up in
    // the checks below.
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
    ASSERT_EQ(out->GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(*mt.Type(), MEDIATYPE_Stream);
    EXPECT_EQ(*mt.Subtype(), GUID_NULL);
    EXPECT_EQ(*mt.FormatType(), GUID_NULL);
    EXPECT_EQ(mt.FormatLength(), 0u);
    EXPECT_TRUE(mt.IsFixedSize());
    EXPECT_EQ(mt.GetSampleSize(), 1u);
    // Past the single type comes a success code that ends an enumeration, whereas a negative index
    // is an error.
    EXPECT_EQ(out->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(out->GetMediaType(-1, &mt), E_INVALIDARG);
}

// Rate and frame rate must both be positive when sound is wanted. Without sound neither is
// checked, so a 0 in either is accepted.
TEST(SwfMuxFilter, FactoryRefusesRatesThatCannotPaceTheSound) {
    struct Case {
        BOOL audio;
        int rate, fps;
        HRESULT expected;
    } cases[] = {
        {TRUE, 44100, 10, S_OK},     {TRUE, 44100, 0, E_INVALIDARG},   {TRUE, 44100, -5, E_INVALIDARG},
        {TRUE, 0, 10, E_INVALIDARG}, {TRUE, -44100, 10, E_INVALIDARG}, {FALSE, 44100, 0, S_OK},
        {FALSE, 0, 10, S_OK},
    };
    for (const Case& c : cases) {
        // A non-null start value shows that a refusal really sets the result to null rather than
        // leaving it untouched.
        void* filter = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateSwfMux(c.audio, c.rate, c.fps, &filter), c.expected)
            << c.audio << " " << c.rate << " Hz " << c.fps << " fps";
        if (c.expected == S_OK) {
            ASSERT_NE(filter, nullptr);
            // The factory's result carries a reference that the caller has to release.
            static_cast<IBaseFilter*>(filter)->Release();
        } else {
            EXPECT_EQ(filter, nullptr);
        }
    }
    EXPECT_EQ(CreateSwfMux(TRUE, 44100, 10, nullptr), E_POINTER);
}

TEST(SwfMuxFilter, TheOutputAsksForOneBufferOfTwoMebibytes) {
    MuxRig rig(FALSE);
    ALLOCATOR_PROPERTIES props = {};
    // The properties are read at the sink's end of the connection, so they are the ones both pins
    // agreed on. With a single buffer, a sample must come back before the next frame can be
    // filled.
    ASSERT_NE(rig.sink->GetInputPin()->Allocator(), nullptr);
    ASSERT_EQ(rig.sink->GetInputPin()->Allocator()->GetProperties(&props), S_OK);
    EXPECT_EQ(props.cBuffers, 1);
    EXPECT_EQ(props.cbBuffer, 2 * 1024 * 1024);
}

// Compares the whole trace, in order, from making the filter to its destruction. Texts and paths
// are matched literally, so rewording one or adding a trace to a pin means changing this list.
TEST(SwfMuxFilter, PinTracesNameTheirSourceFiles) {
    ScopedCaptureLog capture;
    {
        // The inner block lets go of the filter and its pins before the entries are read;
        // otherwise the destructor traces would be missing.
        CComPtr<IBaseFilter> filter = makeMux(TRUE);
        SampleFeeder feeder;
        CComQIPtr<IMemInputPin> video(muxOf(filter)->GetPin(0)), audio(muxOf(filter)->GetPin(2));
        // Claims 100 bytes but yields no data pointer, which takes the pins past the empty-sample
        // check to the next one.
        NoBufferSample noBuffer(100);
        // An empty sample, or one without a buffer, is traced and skipped with S_OK so that the
        // stream goes on. A null sample gives E_POINTER and leaves no trace.
        EXPECT_EQ(video->Receive(feeder.Make({})), S_OK);
        EXPECT_EQ(video->Receive(&noBuffer), S_OK);
        EXPECT_EQ(video->Receive(nullptr), E_POINTER);
        EXPECT_EQ(audio->Receive(feeder.Make({})), S_OK);
        EXPECT_EQ(audio->Receive(&noBuffer), S_OK);
        EXPECT_EQ(audio->Receive(nullptr), E_POINTER);
        EXPECT_EQ(muxOf(filter)->GetPin(0)->EndOfStream(), S_OK);
        EXPECT_EQ(muxOf(filter)->GetPin(2)->EndOfStream(), S_OK);
    }
    const std::string v = ".\\SWFMux\\SwfMuxPinInV.cpp", a = ".\\SWFMux\\SwfMuxPinInA.cpp";
    const std::vector<std::pair<std::string, std::wstring>> expected = {
        {v, L"SwfMuxPinInV::SwfMuxPinInV Beg"},
        {v, L"SwfMuxPinInV::SwfMuxPinInV End"},
        {v, L"SwfMuxPinInV::Receive if(m_nWholeFrameSize == 0)"},
        {v, L"SwfMuxPinInV::EndOfStream if ( S_OK != hr || NULL == pData )"},
        {a, L"SwfMuxPinInA::Receive if(m_nWholeFrameSize == 0)"},
        {a, L"SwfMuxPinInA::Receive if ( S_OK != hr || NULL == pData)"},
        {v, L"SwfMuxPinInV::EndOfStream Beg"},
        {v, L"SwfMuxPinInV::EndOfStream End"},
        {a, L"SwfMuxPinInA::EndOfStream Beg"},
        {a, L"SwfMuxPinInA::EndOfStream End"},
        // The pins go in the reverse order of their making: output, audio, video.
        {a, L"SwfMuxPinInA::~SwfMuxPinInA Beg"},
        {a, L"SwfMuxPinInA::~SwfMuxPinInA End"},
        {v, L"SwfMuxPinInV::~SwfMuxPinInV"},
    };
    std::vector<LogEntry> entries = capture.log.entries();
    // Must stop the test on a mismatch, because the loop indexes expected by the position of each
    // entry.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].level, 0) << i;
        EXPECT_EQ(entries[i].file, expected[i].first) << i;
        EXPECT_EQ(entries[i].text, expected[i].second) << i;
        // The line number is only required to be positive, so that edits to the pin sources do not
        // break the test.
        EXPECT_GT(entries[i].line, 0) << i;
    }
}

TEST(SwfMuxFilter, VideoOnlyFramesGoDownstreamOnArrivalAndTheEndAtOnce) {
    MuxRig rig(FALSE);
    rig.Picture(0);
    rig.Picture(1);
    ASSERT_EQ(rig.sink->Samples().size(), 2u);
    EXPECT_EQ(rig.sink->EndOfStreamCount(), 0);
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    // One comparison checks two things: there was a single end of stream, and two samples had
    // arrived before it.
    EXPECT_EQ(rig.sink->SamplesAtEndOfStream(), std::vector<size_t>{2});

    auto frame = [](std::vector<uint8_t> place, int n) {
        Bytes pic = MuxRig::pictureBytes(n), f = place;
        // The low header byte joins the tag code's 0x40 with the body length: picture 0 has 30 + 4
        // = 34 = 0x22, giving 0x62. This holds while the body stays below 63 bytes and n fits in
        // one byte.
        Bytes head = {uint8_t(0x40 | (pic.size() + 4)), 0x0F, 0x63, 0x00, uint8_t(n), 0x00};
        f.insert(f.end(), head.begin(), head.end());
        f.insert(f.end(), pic.begin(), pic.end());
        f.push_back(0x40);
        f.push_back(0x00);
        return f;
    };
    std::vector<HandOverSink::Received> got = rig.sink->Samples();
    EXPECT_EQ(Hex(got[0].data), Hex(frame({0x85, 0x06, 0x02, 0x01, 0x00, 0x63, 0x00}, 0)));
    EXPECT_EQ(Hex(got[1].data), Hex(frame({0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00}, 1)));
    for (const auto& s : got)
        EXPECT_EQ(s.references, 1u) << "each sample comes with exactly the one reference handed over";
}

// Through the pins, every picture and every MP3 record reaches the writer whichever input ends
// first, the end of stream follows the last frame, and no sample is kept or released twice.
TEST(SwfMuxFilter, EndsOfStreamThroughThePinsLoseNothing) {
    enum Step { Pictures, Records, VideoEnd, AudioEnd };
    struct Case {
        const char* what;
        std::vector<Step> steps; // Pictures sends 10 pictures, Records 22 records in one run
        // One entry for each step: the number of ends of stream the sink must have seen once that
        // step is done.
        std::vector<int> endsAfterStep;
        size_t framesWithSound;
    } cases[] = {
        // 22 records make the six whole blocks of frames 1 to 6 (1, 3, 4, 4, 4, 4 MP3 frames);
        // the two left over go out in a seventh block at the end of the audio.
        {"video ending first", {Pictures, VideoEnd, VideoEnd, Records, AudioEnd}, {0, 0, 0, 0, 1}, 7},
        {"audio ending first", {Records, AudioEnd, Pictures, VideoEnd}, {0, 0, 0, 1}, 7},
        {"sound running past the pictures", {Records, Pictures, AudioEnd, VideoEnd}, {0, 0, 0, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MuxRig rig(TRUE);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            switch (c.steps[i]) {
            case Pictures:
                for (int n = 0; n < 10; ++n)
                    rig.Picture(n);
                break;
            case Records:
                rig.Records(0, 22);
                break;
            case VideoEnd:
                EXPECT_EQ(rig.video->EndOfStream(), S_OK);
                break;
            case AudioEnd:
                EXPECT_EQ(rig.audioPin->EndOfStream(), S_OK);
                break;
            }
            // Checked after every step, so an end sent too early, or a second one for the repeated
            // video end, is caught where it happens.
            EXPECT_EQ(rig.sink->EndOfStreamCount(), c.endsAfterStep[i]) << "after step " << i;
        }
        std::vector<HandOverSink::Received> got = rig.sink->Samples();
        ASSERT_EQ(got.size(), 10u);
        // Ten pictures give ten frames in all three orders; seven carry sound and three go alone,
        // all before the one end of stream.
        EXPECT_EQ(rig.sink->SamplesAtEndOfStream(), std::vector<size_t>{10});

        // The MP3 bytes of all frames are joined and compared with the records as sent. A lost,
        // doubled or reordered record makes them differ, wherever the block borders fall.
        Bytes mp3, expectedMp3;
        for (int i = 0; i < 22; ++i) {
            Bytes r = MuxRig::recordBytes(i);
            expectedMp3.insert(expectedMp3.end(), r.begin(), r.end());
        }
        size_t withSound = 0;
        for (size_t n = 0; n < got.size(); ++n) {
            EXPECT_EQ(got[n].references, 1u) << n;
            FrameSummary f = summarize(got[n].data);
            EXPECT_EQ(f.frameNum, int(n)) << n;
            EXPECT_EQ(f.ratio, int(n)) << n;
            EXPECT_EQ(f.picture, MuxRig::pictureBytes(int(n))) << n;
            const std::vector<uint16_t> paired = {26, 61, 19, 1}, alone = {26, 61, 1};
            // Four tags mean a sound block is present. The exact list is compared next, so any
            // other count fails as well.
            bool sound = f.codes.size() == 4;
            withSound += sound;
            EXPECT_EQ(f.codes, sound ? paired : alone) << n;
            mp3.insert(mp3.end(), f.mp3.begin(), f.mp3.end());
        }
        EXPECT_EQ(withSound, c.framesWithSound);
        EXPECT_EQ(mp3, expectedMp3);
    }
}

// The 22 records make seven blocks, the last from the two left over at the audio's end. Two pair
// with the pictures and five get frames of sound alone, so seven frames precede the end.
TEST(SwfMuxFilter, SoundLongerThanThePicturesGetsFramesOfItsOwn) {
    MuxRig rig(TRUE);
    rig.Picture(0);
    rig.Picture(1);
    rig.Records(0, 22);
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    EXPECT_EQ(rig.sink->EndOfStreamCount(), 0);
    EXPECT_EQ(rig.audioPin->EndOfStream(), S_OK);
    std::vector<HandOverSink::Received> got = rig.sink->Samples();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(rig.sink->SamplesAtEndOfStream(), std::vector<size_t>{7});
    const std::vector<uint16_t> paired = {26, 61, 19, 1}, soundOnly = {19, 1};
    for (size_t n = 0; n < got.size(); ++n)
        EXPECT_EQ(summarize(got[n].data).codes, n < 2 ? paired : soundOnly) << n;
}

TEST(SwfMuxFilter, AnUnconnectedOutputKeepsTheTagsAndTakesEverySample) {
    CComPtr<IBaseFilter> filter = makeMux(TRUE);
    SampleFeeder feeder;
    CComQIPtr<IMemInputPin> video(muxOf(filter)->GetPin(0)), audio(muxOf(filter)->GetPin(2));
    EXPECT_EQ(video->Receive(feeder.Make(MuxRig::pictureBytes(0))), S_OK);
    // One record is enough here: the first block at 44100 Hz and 10 fps takes a single MP3 frame.
    // A later block would need more before a tag was queued.
    EXPECT_EQ(audio->Receive(feeder.Make(RecordRun({MuxRig::recordBytes(0)}))), S_OK);
    EXPECT_EQ(muxOf(filter)->DeliverQueued(), VFW_E_NOT_CONNECTED);
    // DeliverQueued() is called before the lock is taken; the lock then covers the reading of both
    // queues.
    CAutoLock lock(muxOf(filter)->StreamLock());
    EXPECT_EQ(muxOf(filter)->Queues().m_lstVideo.size(), 1u);
    EXPECT_EQ(muxOf(filter)->Queues().m_lstAudio.size(), 1u);
    // With both samples back, the queued tags must hold their own copies of the data.
    EXPECT_EQ(feeder.Outstanding(), 0) << "the pins keep no sample";
}

TEST(SwfMuxFilter, WithoutASampleToFillTheTagsWaitForTheNextDelivery) {
    MuxRig rig(FALSE);
    ASSERT_EQ(rig.control->Stop(), S_OK); // the output's allocator hands out nothing now
    // Picture() expects S_OK even now: a failed delivery downstream is not reported to the sender,
    // and the tag stays queued.
    rig.Picture(0);
    EXPECT_TRUE(rig.sink->Samples().empty());
    ASSERT_EQ(rig.control->Run(), S_OK);
    rig.Picture(1);
    EXPECT_EQ(rig.video->EndOfStream(), S_OK);
    std::vector<HandOverSink::Received> got = rig.sink->Samples();
    // Both pictures come out, in their original order, so the one held back was neither lost nor
    // overtaken.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(summarize(got[0].data).picture, MuxRig::pictureBytes(0));
    EXPECT_EQ(summarize(got[1].data).picture, MuxRig::pictureBytes(1));
}

TEST(SwfMuxFilter, AFrameLargerThanTheOutputBufferGoesOutWholeInPieces) {
    MuxRig rig(FALSE);
    // A feeder with a 3 MiB buffer, as the picture alone already fills the 2 MiB output buffer.
    SampleFeeder big(3 * 1024 * 1024, 1);
    CComQIPtr<IMemInputPin> video(rig.video);
    // A dropped picture would spoil every picture predicted from it.
    const Bytes picture(SwfMuxPinOut::kBufferSize, 0x5A);
    EXPECT_EQ(video->Receive(big.Make(picture)), S_OK);
    std::vector<HandOverSink::Received> got = rig.sink->Samples();
    // The tags add 19 bytes to the picture: 7 for the placing record, 6 for the long header, 4 for
    // stream id and frame number, 2 for ShowFrame. These overflow into a second sample.
    ASSERT_EQ(got.size(), 2u) << "one frame over two samples";
    EXPECT_EQ(got[0].data.size(), size_t(SwfMuxPinOut::kBufferSize));
    // The pieces must be joined before parsing, because the cut falls inside the video tag.
    Bytes frame = got[0].data;
    frame.insert(frame.end(), got[1].data.begin(), got[1].data.end());
    FrameSummary first = summarize(frame);
    EXPECT_EQ(first.picture, picture);
    EXPECT_EQ(first.frameNum, 0);
    rig.Picture(1); // the pieces gave the output's one sample back
    got = rig.sink->Samples();
    ASSERT_EQ(got.size(), 3u);
    FrameSummary second = summarize(got[2].data);
    EXPECT_EQ(second.picture, MuxRig::pictureBytes(1));
    // The split frame counted once: the next one has number and ratio 1, not 2.
    EXPECT_EQ(second.frameNum, 1);
    EXPECT_EQ(second.ratio, 1);
}
