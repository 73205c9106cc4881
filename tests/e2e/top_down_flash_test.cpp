// Top-down RGB32 frames (a negative height in the video type, first row in memory the top of the
// picture) through the Flash exports: ffmpeg decodes the FLV and the SWF upright, as it does the
// bottom-up frames; and the coder codes a top-down frame to the very bytes of the same picture
// given bottom-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VideoEncoder/h263_coder.h"
#include "orvantis/orvantis.h"
#include "support/moving_pattern.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"
#include "support/yuv_planes.h"

namespace {

constexpr int kWidth = 64, kHeight = 48, kFps = 10, kFrames = 5;

// The moving pattern's frame k with its rows in the order the type says.
std::vector<uint8_t> Frame(int k, bool topDown) {
    std::vector<uint8_t> f = movingPattern(kWidth, kHeight, k);
    if (!topDown) return f;
    std::vector<uint8_t> flipped(f.size());
    const size_t row = size_t(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(flipped.data() + size_t(y) * row, f.data() + size_t(kHeight - 1 - y) * row, row);
    return flipped;
}

struct Case {
    const char* name;
    LONG type;
    bool topDown;
};

class TopDownFlash : public testing::TestWithParam<Case> {};

TEST_P(TopDownFlash, FfmpegShowsThePictureUpright) {
    const Case& c = GetParam();
    TempFolder dir;
    const std::string file = dir.file(c.type == ORVANTIS_EXPORT_FLV ? "out.flv" : "out.swf");
    {
        CComPtr<IGraphBuilder> graph;
        graph.CoCreateInstance(CLSID_FilterGraph);
        TestStreamConfig video;
        video.mediaType =
            VideoType(MEDIASUBTYPE_RGB32, kWidth, c.topDown ? -kHeight : kHeight, 32, UNITS / kFps);
        video.sampleCount = kFrames;
        video.sampleDuration = UNITS / kFps;
        const bool topDown = c.topDown;
        video.fill = [topDown](IMediaSample* s, int k) {
            const std::vector<uint8_t> f = Frame(k, topDown);
            BYTE* data = nullptr;
            s->GetPointer(&data);
            std::copy(f.begin(), f.end(), data);
            return s->SetActualDataLength(LONG(f.size()));
        };
        CComPtr<IBaseFilter> source;
        TestSource::Create({video}, &source);
        graph->AddFilter(source, L"Host Source");
        ExportSettings s{};
        s.m_nExportType = c.type;
        s.m_nOutX = kWidth;
        s.m_nOutY = kHeight;
        s.m_nOutFps = kFps;
        s.m_dwOutDuration = kFrames * 1000 / kFps;
        s.m_nKeyframe = 10;
        s.m_nVQ = 75;
        s.m_strOutFileName = CStringW::FromUtf8(file);
        COrvant* e = QV_CreateExportObject(&s);
        ASSERT_NE(e, nullptr);
        const HRESULT hr = e->RenderPins(graph, PinOf(source, PINDIR_OUTPUT, 0), nullptr);
        e->Release();
        ASSERT_EQ(hr, S_OK);
        CComQIPtr<IMediaControl> control(graph);
        CComQIPtr<IMediaEventEx> events(graph);
        ASSERT_EQ(control->Run(), S_OK);
        LONG code = 0;
        events->WaitForCompletion(60000, &code);
        control->Stop();
        ASSERT_EQ(code, EC_COMPLETE);
    }
    const ProgramResult r = RunProgram(
        {"ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<Planes> decoded = splitYuv420(r.out, kWidth, kHeight);
    ASSERT_EQ(decoded.size(), size_t(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        // Against the picture as it should look (bottom-up rows), and against it upside down.
        const Planes upright = fromFrame(Frame(k, false), kWidth, kHeight, kWidth, kHeight);
        const Planes flipped = fromFrame(Frame(k, true), kWidth, kHeight, kWidth, kHeight);
        const double good = compare(decoded[size_t(k)], upright, kWidth, kHeight);
        EXPECT_GE(good, 30.0) << "frame " << k;
        EXPECT_GT(good, compare(decoded[size_t(k)], flipped, kWidth, kHeight) + 10.0) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, TopDownFlash,
                         testing::Values(Case{"flv_top_down", ORVANTIS_EXPORT_FLV, true},
                                         Case{"flv_bottom_up", ORVANTIS_EXPORT_FLV, false},
                                         Case{"swf_top_down", ORVANTIS_EXPORT_SWF, true},
                                         Case{"swf_bottom_up", ORVANTIS_EXPORT_SWF, false}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(TopDownCoder, ATopDownFrameCodesAsTheSamePictureBottomUp) {
    // An odd height and width exercise the padded margins; several threads the row workers.
    for (int threads : {1, 4}) {
        H263Coder bottomUp(kWidth - 3, kHeight - 5, 75, 3, threads),
            topDown(kWidth - 3, kHeight - 5, 75, 3, threads);
        for (int k = 0; k < 4; ++k) {
            const int w = kWidth - 3, h = kHeight - 5;
            const std::vector<uint8_t> f = movingPattern(w, h, k);
            std::vector<uint8_t> flipped(f.size());
            for (int y = 0; y < h; ++y)
                std::memcpy(flipped.data() + size_t(y) * w * 4, f.data() + size_t(h - 1 - y) * w * 4,
                            size_t(w) * 4);
            EXPECT_EQ(bottomUp.Encode(f.data(), f.size()),
                      topDown.Encode(flipped.data(), flipped.size(), true));
            ASSERT_EQ(bottomUp.size(), topDown.size()) << k;
            EXPECT_EQ(std::memcmp(bottomUp.data(), topDown.data(), bottomUp.size()), 0) << k;
        }
    }
}

} // namespace
