// FLV files made by the encoder, the interleaver and the file, judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AudioEncoder/Mp3RecordEncoder.h"
#include "FLVMux/FlvInterleaver.h"
#include "FLVMux/flv_test_tags.h"
#include "Filters/FlvFile.h"
#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/tone.h"

namespace {

constexpr int kFps = 30;
constexpr double kToneHz = 1000, kAmplitude = 9000;

// A 16 x 16 Sorenson H.263 picture of one mid-grey macroblock: intra with DC levels only, or
// inter with the macroblock skipped (the previous picture again).
std::vector<uint8_t> GreyPicture(int temporalReference, bool intra) {
    std::vector<uint8_t> out;
    int bits = 0;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits % 8 == 0) out.push_back(0);
            if ((v >> i) & 1) out.back() |= uint8_t(0x80 >> (bits % 8));
            ++bits;
        }
    };
    put(1, 17); // picture start code
    put(0, 5);  // version
    put(uint32_t(temporalReference) & 0xFF, 8);
    put(0, 3);             // custom size, 8-bit fields
    put(16, 8);            // width
    put(16, 8);            // height
    put(intra ? 0 : 1, 2); // picture type
    put(0, 1);             // no deblocking
    put(8, 5);             // quantiser
    put(0, 1);             // no extra information
    if (intra) {
        put(1, 1); // MCBPC: intra, no chroma coefficients
        put(3, 4); // CBPY: no luma coefficients
        for (int b = 0; b < 6; ++b)
            put(0x7F, 8); // DC level 127 in every block
    } else {
        put(1, 1); // COD: skipped
    }
    return out;
}

struct Written {
    uint32_t frames = 0;
    size_t pcmFrames = 0;
};

// Runs an export of the given length through the logic into path, the way the filters will:
// the inputs arrive in time order, and the due samples go to the file at once.
Written WriteExport(const std::string& path, bool sound, double seconds) {
    Written w;
    FlvFile file;
    EXPECT_EQ(file.Create(CStringW::FromUtf8(path), sound), S_OK);
    FlvInterleaver mux(sound, kFps);
    Mp3RecordEncoder enc(0, 5);
    std::vector<uint8_t> audioSample(124000), muxSample(2097152);
    // As the output pin delivers: one sample after an arrival, everything at the end.
    auto deliver = [&](bool atEnd = false) {
        mux.BeginDelivery(atEnd);
        while (mux.SampleWaiting() && mux.SampleReady()) {
            const size_t n = mux.FillSample(muxSample.data(), muxSample.size());
            EXPECT_EQ(file.Append(muxSample.data(), n), S_OK);
        }
    };
    auto encodeAudio = [&] {
        while (size_t n = enc.ReadRecords(audioSample.data(), audioSample.size())) {
            EXPECT_EQ(mux.AddAudio(audioSample.data(), n), MuxAdd::Queued);
            deliver();
        }
    };
    const auto frames = uint32_t(std::lround(seconds * kFps));
    const auto pcmFrames = size_t(std::lround(seconds * 44100));
    const size_t chunk = 4410;
    while (w.frames < frames || (sound && w.pcmFrames < pcmFrames)) {
        const double vt = w.frames < frames ? w.frames * 1000.0 / kFps : 1e300;
        const double at = sound && w.pcmFrames < pcmFrames ? w.pcmFrames * 1000.0 / 44100 : 1e300;
        if (vt <= at) {
            const bool key = w.frames % 10 == 0;
            const auto picture = GreyPicture(int(w.frames), key);
            EXPECT_EQ(mux.AddVideo(picture.data(), picture.size(), key), MuxAdd::Queued);
            ++w.frames;
            deliver();
        } else {
            const size_t n = std::min(chunk, pcmFrames - w.pcmFrames);
            const auto pcm = StereoTonePcm(n, kToneHz, kAmplitude, w.pcmFrames);
            EXPECT_TRUE(enc.AddPcm(pcm.data(), pcm.size()));
            w.pcmFrames += n;
            encodeAudio();
        }
    }
    if (sound) {
        enc.Finish();
        encodeAudio();
        EXPECT_FALSE(mux.EndAudio());
    }
    EXPECT_TRUE(mux.EndVideo());
    deliver(true);
    return w;
}

class FlvOutsideReader : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/orvantis-flv-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = name;
    }
    void TearDown() override { unlink(m_path.c_str()); }
    std::string m_path;
};

TEST_F(FlvOutsideReader, WithSoundFfmpegReadsBothStreams) {
    const auto w = WriteExport(m_path, true, 3.0);
    ASSERT_EQ(w.frames, 90u);

    auto audio =
        Probe({"-select_streams", "a", "-show_entries", "stream=codec_name,sample_rate,channels", m_path});
    EXPECT_EQ(audio["codec_name"], "mp3");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    auto video = Probe({"-select_streams", "v", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", m_path});
    EXPECT_EQ(video["codec_name"], "flv1");
    EXPECT_EQ(video["width"], "16");
    EXPECT_EQ(video["height"], "16");
    EXPECT_EQ(video["nb_read_frames"], "90");
    const double duration = std::stod(Probe({"-show_entries", "format=duration", m_path})["duration"]);
    EXPECT_GE(duration, 2.95);
    EXPECT_LE(duration, 3.15);

    const auto decodedVideo = RunProgram(
        {"ffmpeg", "-v", "error", "-i", m_path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    EXPECT_EQ(decodedVideo.exitStatus, 0);
    EXPECT_EQ(decodedVideo.err, "");
    ASSERT_EQ(decodedVideo.out.size(), 90u * 256);
    for (unsigned char px : decodedVideo.out)
        ASSERT_NEAR(px, 128, 3);

    const auto decodedAudio =
        RunProgram({"ffmpeg", "-v", "error", "-i", m_path, "-map", "0:a", "-f", "s16le", "-ac", "2", "-"});
    EXPECT_EQ(decodedAudio.exitStatus, 0);
    EXPECT_EQ(decodedAudio.err, "");
    const auto left = LeftChannel(decodedAudio.out);
    // All of the sound is there (the decoder adds LAME's delay in front), and it is the tone.
    EXPECT_GE(left.size(), w.pcmFrames);
    EXPECT_NEAR(Rms(left, 22050, 88200), kAmplitude / std::sqrt(2.0), 0.05 * kAmplitude);
    EXPECT_GT(ToneShare(left, 22050, 88200, kToneHz), 0.95);
    EXPECT_GT(Rms(left, w.pcmFrames - 2205, 2205), 0.8 * kAmplitude / std::sqrt(2.0)) << "the end was kept";
}

TEST_F(FlvOutsideReader, WithoutSoundOnlyAVideoStream) {
    const auto w = WriteExport(m_path, false, 1.0);
    ASSERT_EQ(w.frames, 30u);
    std::ifstream in(m_path, std::ios::binary);
    char header[5] = {};
    in.read(header, 5);
    EXPECT_EQ(header[4], 1);

    auto streams = Probe({"-show_entries", "stream=codec_type", m_path});
    EXPECT_EQ(streams["codec_type"], "video");
    auto video = Probe({"-select_streams", "v", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", m_path});
    EXPECT_EQ(video["codec_name"], "flv1");
    EXPECT_EQ(video["nb_read_frames"], "30");
    const double duration = std::stod(Probe({"-show_entries", "format=duration", m_path})["duration"]);
    EXPECT_NEAR(duration, 1.0, 0.05);
    const auto decoded = RunProgram({"ffmpeg", "-v", "error", "-i", m_path, "-f", "null", "-"});
    EXPECT_EQ(decoded.exitStatus, 0);
    EXPECT_EQ(decoded.err, "");
}

// An empty record keeps its MP3 frame's period as an audio tag with no sound in it; ffmpeg reads
// such a file without a complaint, and the sound after the gap keeps its place in time.
TEST_F(FlvOutsideReader, AnEmptyAudioTagIsReadAsAGap) {
    FlvFile file;
    ASSERT_EQ(file.Create(CStringW::FromUtf8(m_path), true), S_OK);
    FlvInterleaver mux(true, kFps);
    Mp3RecordEncoder enc(0, 5);
    const auto pcm = StereoTonePcm(44100, kToneHz, kAmplitude, 0);
    ASSERT_TRUE(enc.AddPcm(pcm.data(), pcm.size()));
    enc.Finish();
    std::vector<uint8_t> records(1 << 20);
    records.resize(enc.ReadRecords(records.data(), records.size()));
    ASSERT_FALSE(records.empty());
    // The run with an empty record after its first one.
    const uint32_t first = uint32_t(records[0]) | uint32_t(records[1]) << 8 | uint32_t(records[2]) << 16 |
                           uint32_t(records[3]) << 24;
    const std::vector<uint8_t> empty(4, 0);
    records.insert(records.begin() + ptrdiff_t(4 + first), empty.begin(), empty.end());
    for (uint32_t k = 0; k < 30; ++k) {
        const auto picture = GreyPicture(int(k), k == 0);
        ASSERT_EQ(mux.AddVideo(picture.data(), picture.size(), k == 0), MuxAdd::Queued);
    }
    ASSERT_EQ(mux.AddAudio(records.data(), records.size()), MuxAdd::Queued);
    EXPECT_FALSE(mux.EndAudio());
    EXPECT_TRUE(mux.EndVideo());
    for (const auto& sample : flvtest::TakeSamples(mux))
        ASSERT_EQ(file.Append(sample.data(), sample.size()), S_OK);
    ASSERT_EQ(file.Close(), S_OK);

    const auto decoded =
        RunProgram({"ffmpeg", "-v", "error", "-i", m_path, "-map", "0:a", "-f", "s16le", "-ac", "2", "-"});
    EXPECT_EQ(decoded.exitStatus, 0);
    EXPECT_EQ(decoded.err, "");
    auto packets =
        Probe({"-select_streams", "a", "-count_packets", "-show_entries", "stream=nb_read_packets", m_path});
    EXPECT_GE(std::stoi(packets["nb_read_packets"]), 39);
}

} // namespace
