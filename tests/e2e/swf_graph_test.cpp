// A whole SWF graph: a source of real Sorenson pictures and MP3 records, the SWF multiplexer and
// the SWF writer, run to completion by the graph manager. ffmpeg reads the plain movie and
// decodes its video and its sound; zlib's inflate judges the compressed one against the plain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Filters/SwfWriter.h"
#include "SWFMux/SwfMux.h"
#include "VideoEncoder/h263_picture.h"
#include "support/flash_test_source.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"
#include "support/tone.h"
#include "support/zlib_inflate.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kRate = 44100;

// Runs source -> "Swf Muxer" -> "Swf File Writer" into path until the graph completes.
void runGraph(const FlashSourceConfig& config, const std::string& path, bool compress) {
    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    CComPtr<IBaseFilter> source, mux, writer;
    FlashTestSource::Create(config, &source);
    ASSERT_EQ(CreateSwfMux(config.audio, kRate, config.fps, reinterpret_cast<void**>(&mux)), S_OK);
    ASSERT_EQ(CreateSwfWriter(CStringW::FromUtf8(path), compress, config.width, config.height, config.fps,
                              0x00FFFFFF, config.frames, reinterpret_cast<void**>(&writer), config.audio,
                              kRate, true, kRate),
              S_OK);
    ASSERT_EQ(graph->AddFilter(source, L"Source"), S_OK);
    ASSERT_EQ(graph->AddFilter(mux, L"Swf Muxer"), S_OK);
    ASSERT_EQ(graph->AddFilter(writer, L"Swf File Writer"), S_OK);
    ASSERT_EQ(graph->ConnectDirect(PinOf(source, PINDIR_OUTPUT, 0), PinOf(mux, PINDIR_INPUT, 0), nullptr),
              S_OK);
    if (config.audio) {
        ASSERT_EQ(graph->ConnectDirect(PinOf(source, PINDIR_OUTPUT, 1), PinOf(mux, PINDIR_INPUT, 1), nullptr),
                  S_OK);
    }
    ASSERT_EQ(graph->ConnectDirect(PinOf(mux, PINDIR_OUTPUT, 0), PinOf(writer, PINDIR_INPUT, 0), nullptr),
              S_OK);

    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
}

int probeFrames(const std::string& path, const std::string& stream) {
    ProgramResult r =
        RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream, "-show_entries",
                    "stream=codec_name,nb_read_frames", "-of", "default=nw=1", path});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    size_t at = r.out.find("nb_read_frames=");
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 15));
}

double lumaPsnr(const std::vector<YUV>& source, const char* decoded, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        double d = double(source[i].y) - double(uint8_t(decoded[i]));
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// Every picture decodes without error and shows its source frame.
void expectPictures(const std::string& path, const FlashSourceConfig& c) {
    EXPECT_EQ(probeFrames(path, "v"), c.frames);
    ProgramResult v = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    ASSERT_EQ(v.exitStatus, 0) << v.err;
    EXPECT_EQ(v.err, "");
    const size_t luma = size_t(c.width) * c.height, frame = luma * 3 / 2;
    ASSERT_EQ(v.out.size(), size_t(c.frames) * frame);
    std::vector<YUV> yuv(luma);
    for (int k = 0; k < c.frames; ++k) {
        Bytes rgb = FlashTestSource::Frame(c, k);
        rgb2yuv(yuv.data(), rgb.data(), c.width, c.width, c.width, c.height);
        EXPECT_GE(lumaPsnr(yuv, v.out.data() + size_t(k) * frame, luma), 30.0) << "picture " << k;
    }
}

// The sound decodes without error as the tone, as long as the pictures.
void expectTone(const std::string& path, const FlashSourceConfig& c) {
    EXPECT_GT(probeFrames(path, "a"), 0);
    ProgramResult a = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-ac",
                                  "2", "-ar", "44100", "-"});
    ASSERT_EQ(a.exitStatus, 0) << a.err;
    EXPECT_EQ(a.err, "");
    std::vector<double> left = LeftChannel(a.out);
    const size_t duration = size_t(c.frames) * kRate / size_t(c.fps);
    EXPECT_GE(left.size(), duration) << "no sound is lost at the end";
    EXPECT_LT(left.size(), duration + 4 * 1152);
    const size_t from = kRate / 4, n = size_t(duration) - kRate / 2;
    EXPECT_GT(ToneShare(left, from, n, c.toneHz), 0.98);
    EXPECT_NEAR(Rms(left, from, n), c.toneAmplitude / std::sqrt(2.0), c.toneAmplitude * 0.1);
}

uint32_t fileLengthField(const Bytes& f) {
    return f.size() < 8 ? 0
                        : uint32_t(f[4]) | uint32_t(f[5]) << 8 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 24;
}
} // namespace

TEST(SwfGraph, PicturesAndSoundReachAMovieThatFfmpegReads) {
    TempFolder dir;
    FlashSourceConfig config;
    const std::string path = dir.file("movie.swf");
    runGraph(config, path, false);
    Bytes file = ReadFileBytes(path);
    ASSERT_GT(file.size(), 43u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "FWS");
    EXPECT_EQ(fileLengthField(file), file.size());
    expectPictures(path, config);
    expectTone(path, config);
}

TEST(SwfGraph, VideoOnlyMovieHasEveryPictureAndNoSound) {
    TempFolder dir;
    FlashSourceConfig config;
    config.audio = false;
    config.frames = 24;
    config.keyframe = 0; // one key frame, then inter pictures only
    const std::string path = dir.file("silent.swf");
    runGraph(config, path, false);
    expectPictures(path, config);
    ProgramResult streams =
        RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
    EXPECT_EQ(streams.out, "video\n");
}

TEST(SwfGraph, CompressedMovieInflatesToThePlainOne) {
    TempFolder dir;
    FlashSourceConfig config;
    config.frames = 20;
    for (bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "with sound" : "without sound");
        config.audio = audio;
        runGraph(config, dir.file("plain.swf"), false);
        runGraph(config, dir.file("packed.swf"), true);
        Bytes plain = ReadFileBytes(dir.file("plain.swf")), packed = ReadFileBytes(dir.file("packed.swf"));
        ASSERT_GT(packed.size(), 8u);
        EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{'C', 'W', 'S', 6}));
        EXPECT_EQ(fileLengthField(packed), fileLengthField(plain));
        EXPECT_EQ(fileLengthField(plain), plain.size());
        bool complete = false;
        Bytes inflated = InflateAll(packed.data() + 8, packed.size() - 8, &complete);
        EXPECT_TRUE(complete);
        EXPECT_TRUE(inflated == Bytes(plain.begin() + 8, plain.end()));
        EXPECT_LT(packed.size(), plain.size());
    }
}
