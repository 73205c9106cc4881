// The GIF export object wiring the GIF writer (and, with sound, the Null Renderer) into a host's
// graph: its names, the settings the writer gets, and its failing steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Filters/GifAccumFilter.h"
#include "dshow/filters/nullrenderer.h"
#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/filter_names.h"
#include "support/gif_reader.h"
#include "support/host_graph.h"
#include "support/scoped_tmpdir.h"
#include "support/test_filters.h"

namespace {

// The name of the filter the pin is joined to, empty when it is not joined.
std::wstring JoinedTo(IPin* out) {
    // The sound pin goes through here in the silent case as well, where the expected answer is the
    // empty name.
    return FilterName(DownstreamOf(out));
}

// Everything not set here stays zero. The 16 x 8 size and the 12 frames per second are what the
// expected frame delays are worked out from, so a change here changes those numbers too.
ExportSettings Settings(const std::string& file) {
    ExportSettings s{};
    s.m_nExportType = ORVANTIS_EXPORT_GIF;
    s.m_nOutX = 16;
    s.m_nOutY = 8;
    s.m_nOutFps = 12;
    s.m_strOutFileName = CStringW::FromUtf8(file);
    return s;
}

TEST(GifExport, ChainAndNamesWithAndWithoutSound) {
    for (bool withAudio : {false, true}) {
        TempFolder dir;
        ScopedTmpDir tmp;
        HostGraph host(withAudio);
        ExportSettings s = Settings(dir.file("x.gif"));
        ScopedCaptureLog capture;
        ASSERT_EQ(host.Export(s), S_OK);
        // The comparison is by order as well as by name: the host's source comes first, then the
        // writer, and the Null Renderer joins the graph only after the writer.
        std::vector<std::wstring> expected{L"Host Source", L"Gif Writter Filter"};
        if (withAudio) expected.push_back(L"Null Render");
        EXPECT_EQ(host.FilterNames(), expected);
        EXPECT_EQ(JoinedTo(host.videoPin), L"Gif Writter Filter");
        EXPECT_EQ(JoinedTo(host.audioPin), withAudio ? L"Null Render" : L"");
        // The object writes no trace of its own.
        EXPECT_EQ(capture.log.entries().size(), 1u); // the factory's begin trace
        // The writer got the path, the rate and the size: 5 frames of 16 x 8 taken at 12 per second
        // from 0.4 s of 40 ms samples, shown at 0, 8, 17, 25 and 33 hundredths.
        EXPECT_EQ(host.Run(), EC_COMPLETE);
        GifRead gif = ReadGif(dir.file("x.gif"));
        ASSERT_TRUE(gif.ok);
        EXPECT_EQ(gif.width, 16);
        EXPECT_EQ(gif.height, 8);
        std::vector<int> delays;
        for (const GifFrameRead& f : gif.frames)
            delays.push_back(f.delay);
        // At 12 per second a frame starts every 8.33 hundredths, so the rounded starts are 0, 8,
        // 17, 25 and 33. The delays are the gaps between them, 8, 9, 8 and 8, and the last frame
        // gets what is left of the 40 hundredths: 40 - 33 = 7.
        EXPECT_EQ(delays, (std::vector<int>{8, 9, 8, 8, 7}));
        EXPECT_TRUE(tmp.Names().empty());
    }
}

TEST(GifExport, APathOf259CharactersReachesTheWriterWhole) {
    TempFolder dir;
    ScopedTmpDir tmp;
    std::string path = dir.path() + "/";
    // The filler is what remains after the folder, its slash and the four characters of ".gif". A
    // folder of 20 characters makes 21 with the slash, so 234 letters follow and 21 + 234 + 4 =
    // 259, the longest name that passes the check against MAX_PATH (260).
    path += std::string(259 - 4 - path.size(), 'g') + ".gif";
    ASSERT_EQ(path.size(), 259u);
    HostGraph host(false);
    ExportSettings s = Settings(path);
    ASSERT_EQ(host.Export(s), S_OK);
    EXPECT_EQ(host.Run(), EC_COMPLETE);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(GifExport, RefusedBeforeTheGraphIsTouched) {
    struct Case {
        const char* name;
        std::string file;
        int fps;
        HRESULT hr;
        // Start of the one expected error entry; null when the refusal logs nothing, as for the
        // empty name.
        const wchar_t* text;
    } cases[] = {
        {"empty name", "", 10, -2, nullptr},
        {"260 characters", "/" + std::string(259, 'n'), 10, E_INVALIDARG,
         L"In COrvant_GIF::RenderPins: m_pspd->m_strOutFileName.GetLength() < MAX_PATH"},
        {"no frame rate", "/tmp/x.gif", 0, E_INVALIDARG,
         L"In COrvant_GIF::RenderPins: m_pspd->m_nOutFps > 0"},
    };
    for (const Case& c : cases) {
        // The host has sound here, so an export that got past the checks would add two filters,
        // and either one would show in the list of names.
        HostGraph host(true);
        ExportSettings s = Settings(c.file);
        s.m_nOutFps = c.fps;
        ScopedCaptureLog capture;
        EXPECT_EQ(host.Export(s), c.hr) << c.name;
        EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"}) << c.name;
        std::vector<LogEntry> errors = ErrorEntries(capture.log);
        if (!c.text) {
            EXPECT_TRUE(errors.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // Only the start is compared, since the logged text goes on after the step's own words.
        EXPECT_EQ(errors[0].text.rfind(c.text, 0), 0u) << c.name;
    }
}

TEST(GifExport, AFailedJoinLeavesTheWriterAndLogsTheStep) {
    TempFolder dir;
    // The second argument makes the host refuse the join of its video pin to the writer.
    HostGraph host(false, true);
    ExportSettings s = Settings(dir.file("x.gif"));
    ScopedCaptureLog capture;
    const HRESULT hr = host.Export(s);
    EXPECT_TRUE(FAILED(hr));
    // The writer is added before the join is tried, and a failed join does not take it out again.
    EXPECT_EQ(host.FilterNames(), (std::vector<std::wstring>{L"Host Source", L"Gif Writter Filter"}));
    std::vector<LogEntry> errors = ErrorEntries(capture.log);
    ASSERT_EQ(errors.size(), 1u);
    wchar_t hrLine[64];
    // The cast prints the code as eight unsigned hex digits, E_FAIL for one as 0x80004005. The
    // expected text stops at the opening quote, because the system's message follows it.
    std::swprintf(hrLine, 64, L"\r\nHRESULT: 0x%08X: '", uint32_t(hr));
    EXPECT_EQ(
        errors[0].text.rfind(
            std::wstring(
                L"In COrvant_GIF::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pGifFilter, 0 )") +
                hrLine,
            0),
        0u)
        << errors[0].text;
    EXPECT_EQ(errors[0].file, ".\\Orvantis.cpp");
}

TEST(GifExport, NoNullRendererFailsOnlyWithSound) {
    // The Null Renderer cannot be made: the lookup by name finds no filter.
    CoUnregisterClass(CLSID_NullRenderer);
    for (bool withAudio : {true, false}) {
        TempFolder dir;
        HostGraph host(withAudio);
        ExportSettings s = Settings(dir.file("x.gif"));
        ScopedCaptureLog capture;
        EXPECT_EQ(host.Export(s), withAudio ? E_UNEXPECTED : S_OK);
        // The list is the same in both passes: with sound, the writer is already added and joined
        // when the Null Renderer is looked up, and it stays there after the failure.
        EXPECT_EQ(host.FilterNames(), (std::vector<std::wstring>{L"Host Source", L"Gif Writter Filter"}));
        EXPECT_EQ(JoinedTo(host.videoPin), L"Gif Writter Filter");
        EXPECT_EQ(ErrorEntries(capture.log).size(), withAudio ? 1u : 0u);
    }
    // The registration belongs to the whole process, so it has to be put back for other tests with
    // sound. The loop uses only EXPECT checks, which do not return early, so a failed check still
    // gets here.
    CoRegisterClass(CLSID_NullRenderer, CreateNullRenderer);
}

} // namespace
