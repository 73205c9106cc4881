// AudioEncoder2 as a filter in a running graph: what each input size delivers, the records of
// the end of the stream, output samples that never overfill, and the input types it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "AudioEncoder/AudioEncoder2.h"
#include "AudioEncoder/Mp3FrameHeader.h"
#include "AudioEncoder/Mp3Record.h"
#include "support/graph_helpers.h"
#include "support/run_program.h"
#include "support/test_filters.h"
#include "support/tone.h"

namespace {

constexpr double kToneHz = 1000, kAmplitude = 9000;

struct Delivered {
    std::vector<CapturedSample> samples;
    std::vector<LONG> events;
    int endOfStreams = 0;
    // Stays 0 when the sink's pin hands out no allocator, and the buffer size check then fails.
    LONG bufferBytes = 0;
};

// Input sample k carries sampleBytes[k] bytes: whole stereo frames of one continuous tone, and
// whatever partial frame is left filled with noise the encoder must ignore.
Delivered EncodeThroughGraph(const std::vector<size_t>& sampleBytes, int ratio) {
    Delivered d;
    TestGraph g;
    CComPtr<IBaseFilter> src, enc, sink;
    TestStreamConfig audio;
    audio.mediaType = PcmType(44100, 2);
    audio.sampleCount = int(sampleBytes.size());
    // sampleBytes must not be empty, because the result of max_element is dereferenced. The
    // largest input sets the buffer size, so each input fits into one sample.
    audio.bufferSize = LONG(*std::max_element(sampleBytes.begin(), sampleBytes.end()));
    audio.fill = [sampleBytes](IMediaSample* s, int k) {
        // The tone frame at which input k starts, at 4 bytes per 16-bit stereo frame. For {4606,
        // 4610}, input 1 starts at 4606 / 4 = 1151, right after the 1151 whole frames of input 0.
        // The tone runs on unbroken only while the leftover bytes of the earlier inputs add up to
        // less than 4.
        const size_t before = std::accumulate(sampleBytes.begin(), sampleBytes.begin() + k, size_t(0)) / 4;
        const size_t n = sampleBytes[size_t(k)];
        auto pcm = StereoTonePcm(n / 4, kToneHz, kAmplitude, before);
        // Adds filler only where a partial frame is left: 4606 bytes hold 1151 frames, or 4604
        // bytes, and 2 filler bytes follow.
        pcm.resize(n, 0x7F);
        BYTE* data = nullptr;
        s->GetPointer(&data);
        std::copy(pcm.begin(), pcm.end(), data);
        return s->SetActualDataLength(LONG(n));
    };
    TestSource::Create({audio}, &src);
    EXPECT_EQ(CreateAudioEncoder2(ratio, 5, 0, reinterpret_cast<void**>(&enc)), S_OK);
    CapturingRenderer* renderer =
        CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Packet), &sink);
    g.Add(src, L"Source");
    g.Add(enc, L"Encoder");
    g.Add(sink, L"Sink");
    EXPECT_EQ(g.Join(src, 0, enc, 0), S_OK);
    EXPECT_EQ(g.Join(enc, 0, sink, 0), S_OK);
    CComQIPtr<IMemInputPin> sinkPin(PinOf(sink, PINDIR_INPUT, 0));
    CComPtr<IMemAllocator> allocator;
    // The allocator is agreed while the pins connect, so its buffer size can be read only after
    // the join.
    if (sinkPin && SUCCEEDED(sinkPin->GetAllocator(&allocator))) {
        ALLOCATOR_PROPERTIES props = {};
        allocator->GetProperties(&props);
        d.bufferBytes = props.cbBuffer;
    }
    EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
    d.samples = renderer->Samples();
    d.events = g.DrainEvents();
    d.endOfStreams = renderer->EndOfStreamCount();
    return d;
}

// The records of a sample, each checked to be one whole MPEG-1 Layer III frame at 44,100 Hz
// stereo of the expected bitrate.
std::vector<std::vector<uint8_t>> Records(const CapturedSample& s, int kbps) {
    std::vector<std::vector<uint8_t>> out;
    Mp3RecordReader reader(s.data.data(), s.data.size());
    const uint8_t* payload;
    uint32_t length;
    while (reader.Next(&payload, &length)) {
        Mp3FrameHeader h;
        EXPECT_TRUE(ParseMp3FrameHeader(payload, length, &h));
        EXPECT_EQ(h.mpegVersion, 1);
        EXPECT_EQ(h.bitrateKbps, kbps);
        EXPECT_EQ(h.sampleRate, 44100);
        EXPECT_EQ(h.channels, 2);
        EXPECT_EQ(h.frameBytes, length);
        // Only the payloads are kept: joined without the record framing they form the plain MP3
        // stream that Decode hands to ffmpeg.
        out.emplace_back(payload, payload + length);
    }
    EXPECT_FALSE(reader.Malformed());
    EXPECT_EQ(reader.Position(), s.data.size()) << "nothing before, between or after the records";
    return out;
}

// Needs ffmpeg on the machine. With "-v error" it prints only when something is wrong, so the
// check for empty error output also catches damaged frames that ffmpeg passes over while still
// exiting with 0.
std::vector<double> Decode(const std::vector<std::vector<uint8_t>>& frames) {
    std::string mp3;
    for (const auto& f : frames)
        mp3.append(f.begin(), f.end());
    const auto r =
        RunProgram({"ffmpeg", "-v", "error", "-f", "mp3", "-i", "pipe:0", "-f", "s16le", "-"}, mp3);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    return LeftChannel(r.out);
}

struct SizeCase {
    const char* name;
    std::vector<size_t> sampleBytes;
    // One entry per output sample with times, not per input: {2304, 2304} has two inputs but
    // expects {1}, and an input that completes no frame adds no entry.
    std::vector<size_t> recordsPerInput; // in the output samples that carry an input's times
    // ratio is the setting given to the encoder and kbps the bitrate that its frames must then
    // show; different settings may share a bitrate, as 0 and 11 do with 128.
    int ratio, kbps;
};

class AudioEncoder2Sizes : public testing::TestWithParam<SizeCase> {};

TEST_P(AudioEncoder2Sizes, RecordsOfCompleteFramesThenTheRestBeforeTheEnd) {
    const SizeCase& c = GetParam();
    const Delivered d = EncodeThroughGraph(c.sampleBytes, c.ratio);
    EXPECT_EQ(d.bufferBytes, 124000);
    std::vector<size_t> perInput;
    std::vector<std::vector<uint8_t>> all;
    size_t atEnd = 0;
    for (const CapturedSample& s : d.samples) {
        const auto records = Records(s, c.kbps);
        // Each input's records come in the output sample that carries its times; the end of the
        // stream brings the rest in samples without times.
        if (s.timeResult == S_OK)
            perInput.push_back(records.size());
        else
            atEnd += records.size();
        all.insert(all.end(), records.begin(), records.end());
    }
    EXPECT_EQ(perInput, c.recordsPerInput);
    EXPECT_GE(atEnd, 1u) << "the last partial frame and LAME's delay are flushed";
    EXPECT_EQ(d.endOfStreams, 1);

    // Every sample that went in comes out: the decoded tone has about the input's energy (MP3
    // smears the edges of a tone this short; without the end, most or all of it would be gone).
    size_t frames = 0;
    // Divided input by input, because each input's partial frame is dropped: {4606, 4610} gives
    // 1151 + 1152 = 2303 frames, whereas the sum of 9216 bytes would give 2304.
    for (size_t n : c.sampleBytes)
        frames += n / 4;
    const auto decoded = Decode(all);
    // A Layer III frame at 44,100 Hz holds 1152 samples per channel, so equality means that ffmpeg
    // decoded each record in full and trimmed nothing for the encoder's delay.
    EXPECT_EQ(decoded.size(), all.size() * 1152);
    ASSERT_GE(decoded.size(), frames);
    double energy = 0;
    for (double v : decoded)
        energy += v * v;
    // The mean square of a sine is half its squared peak. For one_frame this is 1152 * 9000 * 9000
    // / 2 = 46,656,000,000, compared with the energy of the left channel alone.
    const double expected = double(frames) * kAmplitude * kAmplitude / 2;
    EXPECT_GT(energy / expected, 0.6);
    EXPECT_LT(energy / expected, 1.25);
}

// A record needs 1152 stereo frames, or 4608 bytes, so 46080 bytes give 10. odd_length has 1151
// whole frames, one too few, and its only audio comes out at the end of the stream. odd_then_more
// reaches 2303 frames with its second input: one record then, and 1151 frames left for the end.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AudioEncoder2Sizes,
    testing::Values(SizeCase{"one_frame", {4608}, {1}, 0, 128}, SizeCase{"ten_frames", {46080}, {10}, 16, 80},
                    // The first half delivers nothing (S_FALSE): only the second carries a record.
                    SizeCase{"two_halves", {2304, 2304}, {1}, 11, 128},
                    SizeCase{"odd_length", {4606}, {}, 8, 160},
                    SizeCase{"odd_then_more", {4606, 4610}, {1}, 0, 128}),
    [](const testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

TEST(AudioEncoder2, AnInputOfMoreRecordsThanOneBufferHoldsFillsSeveralSamples) {
    const size_t mp3Frames = 400;
    const Delivered d = EncodeThroughGraph({mp3Frames * 4608}, 1); // 320 kbit/s, about 1,045 bytes a record
    size_t records = 0;
    // 400 records of about 1,045 bytes are some 418,000 bytes, and 418,000 / 124,000 is about 3.4,
    // so fewer than four samples cannot hold them.
    ASSERT_GE(d.samples.size(), 4u);
    for (const CapturedSample& s : d.samples) {
        EXPECT_LE(s.data.size(), 124000u);
        records += Records(s, 320).size();
    }
    // Strictly more than 400, because flushing the encoder's delay at the end adds at least one
    // record to those of the input.
    EXPECT_GT(records, mp3Frames);
}

// The first and third inputs each leave a frame half full and deliver nothing. The transform
// filter base class raises EC_QUALITY_CHANGE for the first skipped sample and remembers that it
// did, hence one event and not two.
TEST(AudioEncoder2, AFirstHalfFrameRaisesOneQualityChange) {
    const Delivered d = EncodeThroughGraph({2304, 2304, 2304, 2304}, 0);
    EXPECT_EQ(std::count(d.events.begin(), d.events.end(), EC_QUALITY_CHANGE), 1);
}

// The byte rate and block size are computed from the other fields, so a case that changes one of
// them stays consistent: stereo 16-bit at 44100 gives 176400 and 4. The extra size is 0 for each
// tag, the extensible one included.
CMediaType Wave(WORD tag, WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX wfx = {tag,  channels, rate, DWORD(rate * channels * bits / 8), WORD(channels * bits / 8),
                        bits, 0};
    CMediaType mt;
    CreateAudioMediaType(&wfx, &mt, TRUE);
    return mt;
}

// This helper and the three after it take the type by value and change the copy, so kPcm stays as
// it is for the other cases.
CMediaType WithMajor(CMediaType mt, const GUID& major) {
    mt.SetType(&major);
    return mt;
}

CMediaType WithFormatType(CMediaType mt, const GUID& format) {
    mt.SetFormatType(&format);
    return mt;
}

// The leading bytes survive the resize. A length of 16 loses only cbSize, which plain PCM does not
// need; 12 also cuts off nBlockAlign and wBitsPerSample.
CMediaType WithFormatLength(CMediaType mt, ULONG n) {
    mt.ReallocFormatBuffer(n);
    return mt;
}

CMediaType WithoutFormat(CMediaType mt) {
    mt.ResetFormatBuffer();
    return mt;
}

struct TypeCase {
    const char* name;
    CMediaType in;
    // The two calls refuse the same input with different codes, E_INVALIDARG from CheckInputType
    // and E_FAIL from CheckTransform, so each has its own expectation.
    HRESULT checkInput, checkTransform;
};

class AudioEncoder2Types : public testing::TestWithParam<TypeCase> {};

TEST_P(AudioEncoder2Types, OnlyStereo16BitPcmAt44100) {
    const TypeCase& c = GetParam();
    HRESULT hr = E_FAIL;
    AudioEncoder2* enc = AudioEncoder2::CreateInstance(0, 5, 0, &hr);
    ASSERT_EQ(hr, S_OK);
    // Holds a reference from here on, so the filter is released at the end of the test, also when
    // the assertion below returns early.
    CComPtr<IBaseFilter> owner;
    enc->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&owner));
    CMediaType out;
    // The output type is the filter's own offer, so a refusal by CheckTransform can only come from
    // the input type.
    ASSERT_EQ(enc->GetMediaType(0, &out), S_OK);
    EXPECT_EQ(enc->CheckInputType(&c.in), c.checkInput);
    EXPECT_EQ(enc->CheckTransform(&c.in, &out), c.checkTransform);
}

const CMediaType kPcm = Wave(WAVE_FORMAT_PCM, 2, 44100, 16);

// Each refused case departs from kPcm in one respect, apart from the float one, which changes both
// the tag and the sample width. videoinfo_format keeps the valid wave data and changes only the
// format GUID, so the GUID itself has to be checked.
INSTANTIATE_TEST_SUITE_P(
    Types, AudioEncoder2Types,
    testing::Values(TypeCase{"pcm", kPcm, S_OK, S_OK},
                    TypeCase{"pcm_16_byte_format", WithFormatLength(kPcm, 16), S_OK, S_OK},
                    TypeCase{"rate_48000", Wave(WAVE_FORMAT_PCM, 2, 48000, 16), E_INVALIDARG, E_FAIL},
                    TypeCase{"mono", Wave(WAVE_FORMAT_PCM, 1, 44100, 16), E_INVALIDARG, E_FAIL},
                    TypeCase{"bits_8", Wave(WAVE_FORMAT_PCM, 2, 44100, 8), E_INVALIDARG, E_FAIL},
                    TypeCase{"extensible", Wave(WAVE_FORMAT_EXTENSIBLE, 2, 44100, 16), E_INVALIDARG, E_FAIL},
                    TypeCase{"float", Wave(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), E_INVALIDARG, E_FAIL},
                    TypeCase{"video_major", WithMajor(kPcm, MEDIATYPE_Video), E_INVALIDARG, E_FAIL},
                    TypeCase{"no_format", WithoutFormat(kPcm), E_INVALIDARG, E_FAIL},
                    TypeCase{"short_format", WithFormatLength(kPcm, 12), E_INVALIDARG, E_FAIL},
                    TypeCase{"videoinfo_format", WithFormatType(kPcm, FORMAT_VideoInfo), E_INVALIDARG,
                             E_FAIL}),
    [](const testing::TestParamInfo<TypeCase>& i) { return std::string(i.param.name); });

TEST(AudioEncoder2, OffersMp3RecordRunsOnly) {
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(CreateAudioEncoder2(0, 5, 10000, reinterpret_cast<void**>(&filter)), S_OK);
    CComPtr<IBaseFilter> owner;
    // The creator's pointer already carries a reference; Attach takes it over without adding
    // another, which would leak the filter.
    owner.Attach(filter);
    CLSID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_AudioEncoder2);
    auto* enc = static_cast<AudioEncoder2*>(filter);
    CMediaType mt;
    ASSERT_EQ(enc->GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(*mt.Type(), MEDIATYPE_Stream);
    EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_MPEG1Packet);
    EXPECT_EQ(*mt.FormatType(), FORMAT_None);
    // A fixed sample size of 1 marks a byte stream, in which a sample may hold any number of
    // bytes.
    EXPECT_TRUE(mt.IsFixedSize());
    EXPECT_EQ(mt.GetSampleSize(), 1u);
    EXPECT_EQ(enc->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(enc->GetMediaType(-1, &mt), E_INVALIDARG);

    CMediaType wrongOut = mt;
    wrongOut.SetSubtype(&MEDIASUBTYPE_MPEG1Audio);
    EXPECT_EQ(enc->CheckTransform(&kPcm, &wrongOut), E_FAIL);
    EXPECT_EQ(enc->CheckInputType(nullptr), E_POINTER);
    EXPECT_EQ(enc->CheckTransform(&kPcm, nullptr), E_POINTER);
    EXPECT_EQ(enc->Transform(nullptr, nullptr), E_POINTER);
}

} // namespace
