// Frame rates that a file format cannot hold are refused before the graph is touched, with an
// entry naming the limit, and leave no file: a SWF's FrameRate is 8.8 fixed point (1 to 255
// frames per second), a GIF's delays are hundredths of a second (at most 100 frames per second).
// The rates at the limits export files that the outside readers take at their rate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Filters/SwfMovieHeader.h"
#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/ffprobe.h"
#include "support/gif_reader.h"
#include "support/host_graph.h"
#include "support/temp_folder.h"

namespace {

ExportSettings Settings(LONG type, const std::string& file, int fps) {
    ExportSettings s{};
    s.m_nExportType = type;
    s.m_nOutX = 32;
    s.m_nOutY = 32;
    s.m_nOutFps = fps;
    s.m_dwOutDuration = 4000;
    s.m_strOutFileName = CStringW::FromUtf8(file);
    s.m_nKeyframe = 10;
    s.m_nVQ = 75;
    s.m_nAQ = 5;
    s.m_nACompression = 11;
    return s;
}

struct RefusalCase {
    const char* name;
    LONG type;
    int fps;
    bool audio;
    const wchar_t* text; // the start of the logged exception's text
};

class RateRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(RateRefusals, RefusedBeforeTheGraphIsTouchedWithNoFile) {
    const RefusalCase& c = GetParam();
    TempFolder dir;
    const std::string file = dir.file("out");
    HostGraph host(c.audio);
    ExportSettings s = Settings(c.type, file, c.fps);
    ScopedCaptureLog capture;
    EXPECT_EQ(host.Export(s), E_INVALIDARG);
    EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::vector<LogEntry> errors = ErrorEntries(capture.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind(c.text, 0), 0u) << CStringW(errors[0].text.c_str()).ToUtf8();
}

const wchar_t kSwfText[] =
    L"In COrvant_SWF::RenderPins: 1 <= m_pspd->m_nOutFps <= 255 (the SWF frame rate is 8.8 fixed point)";
const wchar_t kGifText[] =
    L"In COrvant_GIF::RenderPins: m_pspd->m_nOutFps <= 100 (GIF frame delays are hundredths of a second)";

INSTANTIATE_TEST_SUITE_P(
    Limits, RateRefusals,
    testing::Values(RefusalCase{"swf_256", ORVANTIS_EXPORT_SWF, 256, false, kSwfText},
                    RefusalCase{"swf_256_with_sound", ORVANTIS_EXPORT_SWF, 256, true, kSwfText},
                    RefusalCase{"swf_1000", ORVANTIS_EXPORT_SWF, 1000, false, kSwfText},
                    RefusalCase{"swf_65536", ORVANTIS_EXPORT_SWF, 65536, false, kSwfText},
                    RefusalCase{"swf_0", ORVANTIS_EXPORT_SWF, 0, false, kSwfText},
                    RefusalCase{"swf_negative", ORVANTIS_EXPORT_SWF, -1, true, kSwfText},
                    RefusalCase{"gif_101", ORVANTIS_EXPORT_GIF, 101, false, kGifText},
                    RefusalCase{"gif_120_with_sound", ORVANTIS_EXPORT_GIF, 120, true, kGifText},
                    RefusalCase{"gif_1000", ORVANTIS_EXPORT_GIF, 1000, false, kGifText}),
    [](const testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST(RateLimits, ASwfAt255FramesPerSecondSaysSo) {
    TempFolder dir;
    const std::string file = dir.file("fast.swf");
    HostGraph host(false);
    ExportSettings s = Settings(ORVANTIS_EXPORT_SWF, file, kSwfMaxFps);
    ASSERT_EQ(host.Export(s), S_OK);
    EXPECT_EQ(host.Run(), EC_COMPLETE);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    // 32 x 32: a RECT of Nbits 11 in 7 bytes behind the 8-byte signature, then FrameRate 0xFF00.
    ASSERT_GE(bytes.size(), 17u);
    EXPECT_EQ(bytes[15], 0x00);
    EXPECT_EQ(bytes[16], 0xFF);
    EXPECT_EQ(Probe({"-select_streams", "v", "-show_entries", "stream=r_frame_rate", file})["r_frame_rate"],
              "255/1");
}

// Browsers play a delay below 2 hundredths as 10: the GIF's fastest rate writes none, and the
// animation lasts as long as its 0.4 s source.
TEST(RateLimits, AGifAt100FramesPerSecondWritesNoDelayBelowTwoHundredths) {
    TempFolder dir;
    const std::string file = dir.file("fast.gif");
    HostGraph host(false);
    ExportSettings s = Settings(ORVANTIS_EXPORT_GIF, file, 100);
    ASSERT_EQ(host.Export(s), S_OK);
    EXPECT_EQ(host.Run(), EC_COMPLETE);
    const GifRead gif = ReadGif(file);
    ASSERT_TRUE(gif.ok);
    ASSERT_FALSE(gif.frames.empty());
    int total = 0;
    for (const GifFrameRead& f : gif.frames) {
        EXPECT_GE(f.delay, 2);
        total += f.delay;
    }
    EXPECT_EQ(total, 40);
}

TEST(RateLimits, TheSwfWriterRefusesARateItsHeaderCannotHold) {
    struct Case {
        int fps;
        bool audio;
        HRESULT hr;
    } cases[] = {{255, true, S_OK},          {1, true, S_OK},           {0, false, S_OK},
                 {256, false, E_INVALIDARG}, {-1, false, E_INVALIDARG}, {0, true, E_INVALIDARG}};
    for (const Case& c : cases) {
        SwfMovieFormat f;
        f.nWidth = 32;
        f.nHeight = 32;
        f.nFps = c.fps;
        f.bAudio = c.audio;
        f.nSampleRate = 44100;
        EXPECT_EQ(CheckSwfMovieFormat(f), c.hr) << c.fps << (c.audio ? " with sound" : "");
    }
}

} // namespace
