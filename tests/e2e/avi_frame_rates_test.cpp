// The AVI chain at every frame rate a host may ask for: each integer rate from 1 to 120 and the
// NTSC rates, as the frame duration in 100-ns units of the host's video type carries them, give
// an AVI whose frame rate and frame count ffprobe reads back as they were meant; and a system
// filter of the chain that fails says why in the platform's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/ffprobe.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

constexpr int kFrames = 3;

struct RateCase {
    std::string name;
    LONG type;
    REFERENCE_TIME duration; // of one frame, 100-ns units
    std::string rate;        // as ffprobe gives it
};

// A host's graph with a 32x32 RGB32 source of kFrames frames of the given duration, exported by
// the export object of the given type; returns the graph's completion code, or 0 when the export
// object refused.
struct AviRun {
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> source;
    HRESULT runResult = S_OK; // of the graph's Run
    LONG_PTR eventParam = 0;  // the first parameter of the completion event

    LONG Export(LONG type, const std::string& file, REFERENCE_TIME duration, TestStreamConfig video = {}) {
        graph.CoCreateInstance(CLSID_FilterGraph);
        video.mediaType = VideoType(MEDIASUBTYPE_RGB32, 32, 32, 32, duration);
        video.sampleCount = kFrames;
        video.sampleDuration = duration;
        TestSource::Create({video}, &source);
        graph->AddFilter(source, L"Host Source");
        ExportSettings s{};
        s.m_nExportType = type;
        s.m_strOutFileName = CStringW::FromUtf8(file);
        s.m_strVideoCodec = L"XviD MPEG-4 Codec";
        s.m_strAudioCodec = L"MPEG Layer-3";
        COrvant* e = QV_CreateExportObject(&s);
        if (!e) return 0;
        const HRESULT hr = e->RenderPins(graph, PinOf(source, PINDIR_OUTPUT, 0), nullptr);
        e->Release();
        if (FAILED(hr)) return 0;
        CComQIPtr<IMediaControl> control(graph);
        CComQIPtr<IMediaEventEx> events(graph);
        runResult = control->Run();
        if (FAILED(runResult)) return -1;
        LONG code = 0;
        LONG_PTR p2 = 0;
        // The first event that ends the run, with its parameter.
        for (int waited = 0; waited < 600; ++waited) {
            if (events->GetEvent(&code, &eventParam, &p2, 100) != S_OK) continue;
            events->FreeEventParams(code, eventParam, p2);
            if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) break;
            code = 0;
        }
        control->Stop();
        return code;
    }
};

class AviFrameRates : public testing::TestWithParam<RateCase> {};

TEST_P(AviFrameRates, FfprobeReadsTheRateAndEveryFrame) {
    const RateCase& c = GetParam();
    TempFolder dir;
    const std::string file = dir.file("rate.avi");
    {
        AviRun run;
        ASSERT_EQ(run.Export(c.type, file, c.duration), EC_COMPLETE);
    }
    auto v = Probe({"-select_streams", "v", "-count_frames", "-show_entries",
                    "stream=codec_name,time_base,avg_frame_rate,nb_read_frames", file});
    EXPECT_EQ(v["codec_name"], "mpeg4");
    // The stream's own rate (r_frame_rate is ffprobe's guess, which rounds 119 fps to 120).
    EXPECT_EQ(v["avg_frame_rate"], c.rate);
    const size_t slash = c.rate.find('/');
    EXPECT_EQ(v["time_base"], c.rate.substr(slash + 1) + "/" + c.rate.substr(0, slash));
    EXPECT_EQ(v["nb_read_frames"], std::to_string(kFrames));
}

std::vector<RateCase> Rates() {
    std::vector<RateCase> cases;
    // A host gives the duration truncated to whole units: 30 fps as 333,333.
    for (int fps = 1; fps <= 120; ++fps)
        cases.push_back(
            {"fps_" + std::to_string(fps), ORVANTIS_EXPORT_AVI, 10000000 / fps, std::to_string(fps) + "/1"});
    // NTSC rounded (333,667) and truncated (333,666), as hosts give it.
    cases.push_back({"ntsc_30000_1001_rounded", ORVANTIS_EXPORT_AVI, 333667, "30000/1001"});
    cases.push_back({"ntsc_30000_1001_truncated", ORVANTIS_EXPORT_AVI, 333666, "30000/1001"});
    cases.push_back({"ntsc_24000_1001", ORVANTIS_EXPORT_AVI, 417083, "24000/1001"});
    cases.push_back({"ntsc_60000_1001", ORVANTIS_EXPORT_AVI, 166833, "60000/1001"});
    // Rates whose time base the encoder's 16-bit terms cannot hold: coded at the nearest it can,
    // and still stored at their own rate.
    cases.push_back({"ntsc_120000_1001", ORVANTIS_EXPORT_AVI, 83417, "120000/1001"});
    cases.push_back({"odd_duration", ORVANTIS_EXPORT_AVI, 123450, "200000/2469"});
    // A rate rounded up rather than down.
    cases.push_back({"fps_30_rounded_up", ORVANTIS_EXPORT_AVI, 333334, "30/1"});
    // The intermediate files of MPEG and DVD go the same way: NTSC is what a DVD wants.
    cases.push_back({"mpeg_ntsc_30000_1001", ORVANTIS_EXPORT_MPEG, 333667, "30000/1001"});
    cases.push_back({"dvd_ntsc_30000_1001", ORVANTIS_EXPORT_DVD, 333667, "30000/1001"});
    cases.push_back({"dvd_pal_25", ORVANTIS_EXPORT_DVD, 400000, "25/1"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, AviFrameRates, testing::ValuesIn(Rates()),
                         [](const testing::TestParamInfo<RateCase>& i) { return i.param.name; });

struct FailureCase {
    const char* name;
    const char* file;     // in the test's folder, or a path of its own
    bool shortFrames;     // the frames hold fewer bytes than their pictures
    const wchar_t* cause; // in the platform's log
    HRESULT hr;           // of the graph's Run or of its abort
};

class AviChainFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(AviChainFailures, TheFailingFilterLogsItsCause) {
    const FailureCase& c = GetParam();
    TempFolder dir;
    if (c.file[0] == '/' && !std::filesystem::exists(c.file)) GTEST_SKIP() << "no " << c.file;
    const std::string file = c.file[0] == '/' ? std::string(c.file) : dir.file(c.file);
    TestStreamConfig video;
    if (c.shortFrames) video.fill = [](IMediaSample* s, int) { return s->SetActualDataLength(100); };
    ScopedPlatformLog capture;
    {
        AviRun run;
        const LONG code = run.Export(ORVANTIS_EXPORT_AVI, file, 400000, video);
        EXPECT_NE(code, EC_COMPLETE);
        if (c.hr) {
            EXPECT_EQ(code == -1 ? run.runResult : HRESULT(run.eventParam), c.hr) << c.name;
        }
    }
    EXPECT_TRUE(capture.Has(c.cause)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, AviChainFailures,
    testing::Values(FailureCase{"file_writer_no_folder", "no-such-folder/x.avi", false,
                                L"File Writer: cannot create ", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
                    FailureCase{"file_writer_errno_text", "no-such-folder/x.avi", false,
                                L"No such file or directory", 0},
                    FailureCase{"file_writer_disk_full", "/dev/full", false,
                                L"File Writer: cannot write /dev/full: No space left on device",
                                HRESULT_FROM_WIN32(ERROR_DISK_FULL)},
                    FailureCase{"compressor_short_frame", "x.avi", true,
                                L"XviD MPEG-4 Codec: a frame of 100 bytes is shorter than", 0}),
    [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

} // namespace
