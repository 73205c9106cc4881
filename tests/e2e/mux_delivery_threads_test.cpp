// A whole FLV or SWF graph whose source delivers its two pins either from a thread each or both
// from one thread (the first picture, then the whole sound, then the other pictures: the sound
// runs far past the bound on how far one input may run ahead). Both finish, write the same bytes,
// and ffprobe reads every picture and the whole sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FLVMux/FlvMux.h"
#include "Filters/FlvWriter.h"
#include "Filters/SwfWriter.h"
#include "SWFMux/SwfMux.h"
#include "support/flash_test_source.h"
#include "support/graph_helpers.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {
constexpr int kRate = 44100;

enum class Container { Flv, Swf };

FlashSourceConfig Config(bool oneThread) {
    FlashSourceConfig c;
    c.fps = 10;
    c.frames = 300; // 30 s: more sound tags and blocks than an input may hold ahead
    c.oneThread = oneThread;
    return c;
}

void RunGraph(Container container, const FlashSourceConfig& config, const std::string& path) {
    TestGraph graph;
    CComPtr<IBaseFilter> source, mux, writer;
    FlashTestSource::Create(config, &source);
    const CStringW file = CStringW::FromUtf8(path);
    if (container == Container::Flv) {
        ASSERT_EQ(CreateFlvMux(TRUE, config.fps, reinterpret_cast<void**>(&mux)), S_OK);
        ASSERT_EQ(CreateFlvWriter(file, TRUE, reinterpret_cast<void**>(&writer)), S_OK);
    } else {
        ASSERT_EQ(CreateSwfMux(TRUE, kRate, config.fps, reinterpret_cast<void**>(&mux)), S_OK);
        ASSERT_EQ(CreateSwfWriter(file, false, config.width, config.height, config.fps, 0x00FFFFFF,
                                  config.frames, reinterpret_cast<void**>(&writer), true, kRate, true, kRate),
                  S_OK);
    }
    ASSERT_EQ(graph.Add(source, L"Source"), S_OK);
    ASSERT_EQ(graph.Add(mux, L"Muxer"), S_OK);
    ASSERT_EQ(graph.Add(writer, L"Writer"), S_OK);
    for (int pin = 0; pin < 2; ++pin)
        ASSERT_EQ(graph.Join(source, pin, mux, pin), S_OK);
    ASSERT_EQ(graph.Join(mux, 0, writer, 0), S_OK);
    EXPECT_EQ(graph.RunToCompletion(120000), EC_COMPLETE);
}

// "codec nb_read_frames" of one stream, as ffprobe counts it.
std::string Probe(const std::string& path, const char* stream) {
    ProgramResult r =
        RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream, "-show_entries",
                    "stream=codec_name,nb_read_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

class MuxDeliveryThreads : public ::testing::TestWithParam<Container> {};

TEST_P(MuxDeliveryThreads, OneThreadFinishesWithTheSameFile) {
    TempFolder tmp;
    const std::string ext = GetParam() == Container::Flv ? ".flv" : ".swf";
    const std::string own = tmp.file("own" + ext), one = tmp.file("one" + ext);
    RunGraph(GetParam(), Config(false), own);
    RunGraph(GetParam(), Config(true), one);
    const std::vector<uint8_t> a = ReadFileBytes(own), b = ReadFileBytes(one);
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "the bytes do not depend on the threads";
    EXPECT_EQ(Probe(one, "v"), "flv1," + std::to_string(Config(true).frames) + "\n");
    const std::string audio = Probe(one, "a");
    EXPECT_EQ(audio.rfind("mp3,", 0), 0u) << audio;
    // 30 s of sound is 1,149 MP3 frames; the last ones outlast the video or make no whole block.
    EXPECT_GE(std::stoi(audio.substr(4)), 1140) << audio;
}

INSTANTIATE_TEST_SUITE_P(Cases, MuxDeliveryThreads, ::testing::Values(Container::Flv, Container::Swf),
                         [](const auto& info) {
                             return std::string(info.param == Container::Flv ? "Flv" : "Swf");
                         });
} // namespace
