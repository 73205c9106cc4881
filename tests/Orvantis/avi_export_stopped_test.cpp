// An AVI export whose graph is stopped before its streams end, as a user who cancels one does:
// the file written so far is complete (header and index), and ffprobe and ffmpeg read it up to
// where it stopped.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "orvantis/orvantis.h"
#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

struct StopCase {
    const char* name;
    bool withAudio;
    int framesBeforeStop;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class AviExportStopped : public testing::TestWithParam<StopCase> {};

TEST_P(AviExportStopped, LeavesAFileReadUpToWhereItStopped) {
    const StopCase& c = GetParam();
    TempFolder dir;
    const std::string file = dir.file("stopped.avi");

    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    // Endless streams: only the stop ends the export.
    std::vector<TestStreamConfig> streams(c.withAudio ? 2 : 1);
    streams[0].mediaType = VideoType(MEDIASUBTYPE_RGB32, 64, 48, 32);
    streams[0].sampleCount = -1;
    if (c.withAudio) {
        streams[1].mediaType = PcmType(44100, 2);
        streams[1].sampleCount = -1;
    }
    CComPtr<IBaseFilter> source;
    TestSource* test = TestSource::Create(streams, &source);
    ASSERT_EQ(graph->AddFilter(source, L"Host Source"), S_OK);

    ExportSettings s{};
    s.m_nExportType = ORVANTIS_EXPORT_AVI;
    s.m_strOutFileName = CStringW::FromUtf8(file);
    s.m_strVideoCodec = L"XviD MPEG-4 Codec";
    s.m_strAudioCodec = L"MPEG Layer-3";
    COrvant* e = QV_CreateExportObject(&s);
    ASSERT_NE(e, nullptr);
    HRESULT hr = e->RenderPins(graph, PinOf(source, PINDIR_OUTPUT, 0),
                               c.withAudio ? PinOf(source, PINDIR_OUTPUT, 1) : CComPtr<IPin>());
    e->Release();
    ASSERT_EQ(hr, S_OK);

    CComQIPtr<IMediaControl> control(graph);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(test->Stream(0)->WaitForFilled(c.framesBeforeStop, 30000));
    ASSERT_EQ(control->Stop(), S_OK);
    const int filled = test->Stream(0)->Filled();

    auto video = Probe({"-v", "error", "-count_packets", "-select_streams", "v", "-show_entries",
                        "stream=codec_name,width,height,nb_read_packets", file});
    EXPECT_EQ(video["codec_name"], "mpeg4");
    EXPECT_EQ(video["width"], "64");
    const int packets = std::stoi(video["nb_read_packets"]);
    // Every frame that reached the multiplexer before the stop is in the file; the few on their
    // way through the compressor may not be.
    EXPECT_GE(packets, c.framesBeforeStop - 2);
    EXPECT_LE(packets, filled);
    if (c.withAudio) {
        auto audio =
            Probe({"-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name", file});
        EXPECT_EQ(audio["codec_name"], "mp3");
    }
    // The index was written at the stop, and the whole file decodes without an error.
    const std::string bytes = ReadWholeFile(file);
    EXPECT_NE(bytes.find("idx1"), std::string::npos);
    ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
    EXPECT_EQ(decode.exitStatus, 0);
    EXPECT_EQ(decode.err, "");
}

const StopCase kStopCases[] = {
    {"video_only_after_a_few_frames", false, 3},
    {"video_only_after_many_frames", false, 60},
    {"with_sound", true, 20},
};

INSTANTIATE_TEST_SUITE_P(Cases, AviExportStopped, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
