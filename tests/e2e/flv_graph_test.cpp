// An FLV export from end to end in a running graph: a source of moving frames and, with sound, a
// 1 kHz stereo tone, through VideoEncoder2 and AudioEncoder2 into FlvMux and FlvWriter. ffprobe
// and ffmpeg judge the file: its streams, frame count and length, decoding without error, the
// pictures against the source and the sound against the tone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "AudioEncoder/AudioEncoder2.h"
#include "FLVMux/FlvMux.h"
#include "Filters/FlvWriter.h"
#include "VideoEncoder/VideoEncoder2.h"
#include "support/ffprobe.h"
#include "support/graph_helpers.h"
#include "support/moving_pattern.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"
#include "support/tone.h"
#include "support/yuv_planes.h"

namespace {

constexpr double kToneHz = 1000, kAmplitude = 9000;
constexpr size_t kPcmPerSample = 4410; // 0.1 s of sound in each audio sample
constexpr int kQuality = 75;

struct ExportCase {
    const char* name;
    bool sound;
    int width, height, fps, frames, keyframe;
    double seconds() const { return double(frames) / fps; }
    size_t pcmFrames() const { return size_t(std::lround(seconds() * 44100)); }
};

// Builds the graph as the FLV export does (the host's pins joined by intelligent connect, the
// filters of the chain directly), runs it to its end and lets the graph go, which closes the file.
// With stopAfterMs of 0 or more the graph is stopped that long after it started, samples still
// flowing on both streams: the stop must return, and so must the graph's release.
void Export(const ExportCase& c, const std::string& path, int stopAfterMs = -1) {
    TestGraph g;
    CComPtr<IBaseFilter> src, venc, aenc, mux, writer;

    TestStreamConfig video;
    video.mediaType = VideoType(MEDIASUBTYPE_RGB32, c.width, c.height, 32, UNITS / c.fps);
    video.sampleCount = c.frames;
    video.sampleDuration = UNITS / c.fps;
    video.fill = [c](IMediaSample* s, int k) {
        BYTE* data = nullptr;
        s->GetPointer(&data);
        fillMovingPattern(data, c.width, c.height, k);
        return s->SetActualDataLength(c.width * c.height * 4);
    };
    std::vector<TestStreamConfig> streams = {video};
    if (c.sound) {
        TestStreamConfig audio;
        audio.mediaType = PcmType(44100, 2);
        audio.sampleCount = int((c.pcmFrames() + kPcmPerSample - 1) / kPcmPerSample);
        audio.bufferSize = LONG(kPcmPerSample * 4);
        audio.sampleDuration = UNITS / 10;
        const size_t total = c.pcmFrames();
        audio.fill = [total](IMediaSample* s, int k) {
            const size_t first = size_t(k) * kPcmPerSample;
            const auto pcm =
                StereoTonePcm(std::min(kPcmPerSample, total - first), kToneHz, kAmplitude, first);
            BYTE* data = nullptr;
            s->GetPointer(&data);
            std::copy(pcm.begin(), pcm.end(), data);
            return s->SetActualDataLength(LONG(pcm.size()));
        };
        streams.push_back(audio);
    }
    TestSource::Create(streams, &src);
    ASSERT_EQ(CreateVideoEncoder2(c.width, c.height, kQuality, c.keyframe, reinterpret_cast<void**>(&venc)),
              S_OK);
    ASSERT_EQ(CreateFlvMux(c.sound, c.fps, reinterpret_cast<void**>(&mux)), S_OK);
    ASSERT_EQ(CreateFlvWriter(CStringW::FromUtf8(path), c.sound, reinterpret_cast<void**>(&writer)), S_OK);
    ASSERT_EQ(g.Add(src, L"Source"), S_OK);
    ASSERT_EQ(g.Add(venc, L"Video encoder"), S_OK);
    ASSERT_EQ(g.Add(mux, L"FLV mux"), S_OK);
    ASSERT_EQ(g.Add(writer, L"FLV writer"), S_OK);
    ASSERT_EQ(g.builder->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(venc, PINDIR_INPUT, 0)), S_OK);
    ASSERT_EQ(g.Join(venc, 0, mux, 0), S_OK);
    ASSERT_EQ(g.Join(mux, 0, writer, 0), S_OK);
    if (c.sound) {
        ASSERT_EQ(CreateAudioEncoder2(0, 5, DWORD(c.seconds() * 1000), reinterpret_cast<void**>(&aenc)),
                  S_OK);
        ASSERT_EQ(g.Add(aenc, L"Audio encoder"), S_OK);
        ASSERT_EQ(g.builder->Connect(PinOf(src, PINDIR_OUTPUT, 1), PinOf(aenc, PINDIR_INPUT, 0)), S_OK);
        ASSERT_EQ(g.Join(aenc, 0, mux, 1), S_OK);
    }
    if (stopAfterMs < 0) {
        EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
        return;
    }
    ASSERT_EQ(g.control->Run(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
    // A hung stop would hang the test program: it runs on a thread of its own and is waited for.
    auto stopped = std::async(std::launch::async, [&g] { return g.control->Stop(); });
    if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "Stop did not return while samples were flowing";
        std::abort();
    }
    EXPECT_EQ(stopped.get(), S_OK);
}

ProgramResult Decode(const std::string& path, const std::vector<std::string>& output) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", path};
    argv.insert(argv.end(), output.begin(), output.end());
    argv.push_back("-");
    ProgramResult r = RunProgram(argv);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "") << "ffmpeg complains";
    return r;
}

class FlvExport : public testing::TestWithParam<ExportCase> {};

TEST_P(FlvExport, FfmpegReadsWhatTheSourceGave) {
    const ExportCase& c = GetParam();
    TempFolder dir;
    const std::string path = dir.file("export.flv");
    Export(c, path);
    if (HasFatalFailure()) return;

    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(bytes[4], c.sound ? 5 : 1) << "header flags";

    auto streams = Probe({"-show_entries", "stream=codec_type", path});
    EXPECT_EQ(streams["codec_type"], c.sound ? "videoaudio" : "video");
    auto video = Probe({"-select_streams", "v", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", path});
    EXPECT_EQ(video["codec_name"], "flv1");
    EXPECT_EQ(video["width"], std::to_string(c.width));
    EXPECT_EQ(video["height"], std::to_string(c.height));
    EXPECT_EQ(video["nb_read_frames"], std::to_string(c.frames));
    const double duration = std::stod(Probe({"-show_entries", "format=duration", path})["duration"]);
    EXPECT_NEAR(duration, c.seconds(), 0.1);

    // Both streams decode without a word from ffmpeg.
    Decode(path, {"-f", "null"});

    const ProgramResult yuv = Decode(path, {"-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p"});
    const std::vector<Planes> decoded = splitYuv420(yuv.out, c.width, c.height);
    ASSERT_EQ(decoded.size(), size_t(c.frames));
    double worst = 99;
    for (int k = 0; k < c.frames; ++k) {
        const Planes source =
            fromFrame(movingPattern(c.width, c.height, k), c.width, c.height, c.width, c.height);
        worst = std::min(worst, compare(decoded[size_t(k)], source, c.width, c.height));
    }
    EXPECT_GE(worst, 30.0) << "PSNR of the worst frame, dB";

    if (!c.sound) return;
    auto audio =
        Probe({"-select_streams", "a", "-show_entries", "stream=codec_name,sample_rate,channels", path});
    EXPECT_EQ(audio["codec_name"], "mp3");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    const auto left = LeftChannel(Decode(path, {"-map", "0:a", "-f", "s16le", "-ac", "2"}).out);
    // All of the sound is there (behind LAME's encoder delay), and it is the tone.
    ASSERT_GE(left.size(), c.pcmFrames());
    const size_t n = c.pcmFrames() - 4410;
    EXPECT_NEAR(Rms(left, 2205, n), kAmplitude / std::sqrt(2.0), 0.05 * kAmplitude);
    EXPECT_GT(ToneShare(left, 2205, n, kToneHz), 0.95);
    EXPECT_GT(Rms(left, c.pcmFrames() - 2205, 2205), 0.8 * kAmplitude / std::sqrt(2.0)) << "the end was kept";
}

INSTANTIATE_TEST_SUITE_P(Exports, FlvExport,
                         testing::Values(ExportCase{"with_sound", true, 320, 240, 25, 75, 10},
                                         ExportCase{"without_sound", false, 176, 144, 30, 45, 12}),
                         [](const testing::TestParamInfo<ExportCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(FlvExportStop, StoppingWhileSamplesFlowReturnsAndKeepsTheFileWhole) {
    const ExportCase c{"long", true, 320, 240, 25, 2500, 10};
    for (int stopAfterMs : {0, 1, 5, 20, 60}) {
        SCOPED_TRACE(stopAfterMs);
        TempFolder dir;
        const std::string path = dir.file("stopped.flv");
        Export(c, path, stopAfterMs);
        if (HasFatalFailure()) return;
        // What was written is a well-formed start of the file: ffmpeg reads it without a word.
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 13u);
        if (bytes.size() > 13) Decode(path, {"-f", "null"});
    }
}

} // namespace
