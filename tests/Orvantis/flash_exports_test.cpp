// The FLV and SWF export objects wiring their chains into a host's graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioEncoder/AudioEncoder2.h"
#include "Filters/SwfWriter.h"
#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/host_graph.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

// Fields not set here stay zero through the empty braces. The 10000 ms at 12 frames per second are
// what the tests below count on: 10000 * 12 / 1000 gives 120 frames.
ExportSettings Settings(LONG type, const std::string& file) {
    ExportSettings s{};
    s.m_nExportType = type;
    s.m_nOutX = 32;
    s.m_nOutY = 32;
    s.m_nOutFps = 12;
    s.m_dwOutDuration = 10000;
    s.m_strOutFileName = CStringW::FromUtf8(file);
    s.m_nKeyframe = 10;
    s.m_nVQ = 75;
    s.m_nAQ = 5;
    s.m_nACompression = 11;
    s.m_clrBackground = RGB(255, 255, 255);
    return s;
}

// What the front end itself wrote.
std::vector<std::wstring> Texts(const CaptureLog& log) {
    std::vector<std::wstring> out;
    // Keeps the order of writing and drops what filters logged, so that tests can compare the
    // result with a complete list.
    for (const LogEntry& e : log.entries())
        if (e.file == ".\\Orvantis.cpp") out.push_back(e.text);
    return out;
}

} // namespace

// Follows the links pin by pin as well as the names, since a graph can hold all the right filters
// and still have them joined wrongly.
TEST(FlashExports, ChainsAndNamesWithAndWithoutSound) {
    struct Case {
        LONG type;
        bool audio;
        std::vector<std::wstring> names;
    } cases[] = {
        {ORVANTIS_EXPORT_FLV, false, {L"Host Source", L"Video FLV Encoder", L"Muxer", L"FLV Writter"}},
        {ORVANTIS_EXPORT_FLV,
         true,
         {L"Host Source", L"Video FLV Encoder", L"Muxer", L"FLV Writter", L"Audio FLV Encoder"}},
        {ORVANTIS_EXPORT_SWF, false, {L"Host Source", L"Video SWF Encoder", L"Muxer", L"SWF Writter"}},
        {ORVANTIS_EXPORT_SWF,
         true,
         {L"Host Source", L"Video SWF Encoder", L"Muxer", L"SWF Writter", L"Audio SWF Encoder"}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        HostGraph host(c.audio);
        ExportSettings s = Settings(c.type, dir.file("out"));
        ScopedCaptureLog capture;
        ASSERT_EQ(host.Export(s), S_OK);
        EXPECT_EQ(host.FilterNames(), c.names);
        const bool flv = c.type == ORVANTIS_EXPORT_FLV;
        // The row's name list doubles as an index: 1 is the video encoder and 3 the writer in
        // every row, while 4, the audio encoder, exists only in rows with sound and is read only
        // there.
        CComPtr<IBaseFilter> encoder = host.Find(c.names[1].c_str()), mux = host.Find(L"Muxer"),
                             writer = host.Find(c.names[3].c_str());
        EXPECT_EQ(DownstreamOf(host.videoPin), encoder); // the converter is not needed for RGB32
        EXPECT_EQ(DownstreamOf(PinOf(encoder, PINDIR_OUTPUT, 0)), mux);
        EXPECT_EQ(DownstreamOf(PinOf(mux, PINDIR_OUTPUT, 0)), writer);
        // Input 0 of the muxer belongs to the video and input 1 to the audio. The second input is
        // there without sound too, and must then be left unconnected.
        CComPtr<IPin> muxAudioIn = PinOf(mux, PINDIR_INPUT, 1), connected;
        if (c.audio) {
            CComPtr<IBaseFilter> audio = host.Find(c.names[4].c_str());
            EXPECT_EQ(DownstreamOf(host.audioPin), audio);
            ASSERT_EQ(muxAudioIn->ConnectedTo(&connected), S_OK);
            EXPECT_EQ(DownstreamOf(PinOf(audio, PINDIR_OUTPUT, 0)), mux);
            // FLV hands the audio encoder the duration times 1000, SWF the milliseconds.
            EXPECT_EQ(static_cast<AudioEncoder2*>(audio.p)->OutDuration(), flv ? 10000000u : 10000u);
        } else {
            EXPECT_NE(muxAudioIn->ConnectedTo(&connected), S_OK);
        }
        if (!flv) {
            EXPECT_EQ(static_cast<SwfWriter*>(writer.p)->FrameCount(), 120);
            EXPECT_EQ(Texts(capture.log),
                      (std::vector<std::wstring>{L"QV_CreateExportObject Beg", L"COrvant_SWF::RenderPins Beg",
                                                 L"COrvant_SWF::RenderPins End"}));
        } else {
            // The FLV chain has no begin and end traces, so only the creation entry remains.
            EXPECT_EQ(Texts(capture.log), std::vector<std::wstring>{L"QV_CreateExportObject Beg"});
        }
    }
}

// Division comes after multiplication and drops the remainder: 999 * 1 / 1000 is 0, and 1500 * 15
// = 22500 gives 22. In the last row the product wraps to 4294967294 and gives 4294967 frames,
// where 64-bit arithmetic would give 8589934.
TEST(FlashExports, SwfFrameCountIsAnUnsigned32BitProductTruncated) {
    struct Case {
        DWORD ms;
        LONG fps;
        int frames;
    } cases[] = {
        {10000, 12, 120}, {999, 1, 0}, {1500, 15, 22}, {0xFFFFFFFFu, 2, int((0xFFFFFFFFu * 2u) / 1000u)}};
    for (const Case& c : cases) {
        TempFolder dir;
        HostGraph host(false);
        ExportSettings s = Settings(ORVANTIS_EXPORT_SWF, dir.file("out.swf"));
        s.m_dwOutDuration = c.ms;
        s.m_nOutFps = c.fps;
        ASSERT_EQ(host.Export(s), S_OK);
        EXPECT_EQ(static_cast<SwfWriter*>(host.Find(L"SWF Writter").p)->FrameCount(), c.frames) << c.ms;
    }
}

// No temporary folder is needed, as the export must stop before any file or filter is made. The
// refusal is quiet: the front end logs no error, only the traces written before the name is looked
// at. SWF has already written its begin trace by then, and no end trace follows.
TEST(FlashExports, EmptyFileNameTouchesNothing) {
    for (LONG type : {ORVANTIS_EXPORT_FLV, ORVANTIS_EXPORT_SWF}) {
        HostGraph host(true);
        ExportSettings s = Settings(type, "");
        ScopedCaptureLog capture;
        // A bare -2 and not a named HRESULT, but negative, so FAILED still holds for it.
        EXPECT_EQ(host.Export(s), -2);
        EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
        std::vector<std::wstring> expected = {L"QV_CreateExportObject Beg"};
        if (type == ORVANTIS_EXPORT_SWF) expected.push_back(L"COrvant_SWF::RenderPins Beg");
        EXPECT_EQ(Texts(capture.log), expected);
    }
}

TEST(FlashExports, FailedThirdStepLeavesTheEncoderAndLogsTheStep) {
    struct Case {
        LONG type;
        const wchar_t* encoder;
        const wchar_t* text;
    } cases[] = {
        {ORVANTIS_EXPORT_FLV, L"Video FLV Encoder",
         L"In COrvant_FLV::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoFLVEncoder, 0 )"},
        {ORVANTIS_EXPORT_SWF, L"Video SWF Encoder",
         L"In COrvant_SWF::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoSWFEncoder, 0 )"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        // Here the host itself is set up so that its video pin cannot be joined to the encoder;
        // the failure comes from the real graph and not from a wrapper.
        HostGraph host(false, true);
        ExportSettings s = Settings(c.type, dir.file("out"));
        ScopedCaptureLog capture;
        HRESULT hr = host.Export(s);
        EXPECT_TRUE(FAILED(hr));
        // The encoder was added before the join was tried, and nothing takes it out again.
        EXPECT_EQ(host.FilterNames(), (std::vector<std::wstring>{L"Host Source", c.encoder}));
        std::vector<LogEntry> errors = ErrorEntries(capture.log);
        ASSERT_EQ(errors.size(), 1u);
        wchar_t hrLine[64];
        // The code is not fixed in advance, so the expected line is built from the one returned.
        // It stops at the opening quote, leaving the name of the code unchecked.
        std::swprintf(hrLine, 64, L"\r\nHRESULT: 0x%08X: '", uint32_t(hr));
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(errors[0].text.rfind(std::wstring(c.text) + hrLine, 0), 0u) << errors[0].text;
        EXPECT_EQ(errors[0].file, ".\\Orvantis.cpp");
        EXPECT_GT(errors[0].line, 0);
        if (c.type == ORVANTIS_EXPORT_SWF) {
            for (const LogEntry& e : capture.log.entries())
                EXPECT_NE(e.text, L"COrvant_SWF::RenderPins End");
        }
    }
}

// The host has sound, yet no audio encoder is expected among the filters left: the writer is
// created before the audio side is begun. The muxer is already in the graph by then.
TEST(FlashExports, AnUncreatableFileFailsAtTheWriterStep) {
    struct Case {
        LONG type;
        const wchar_t* textStart;
        const char* writerError;
        std::vector<std::wstring> left;
    } cases[] = {
        {ORVANTIS_EXPORT_FLV,
         L"In COrvant_FLV::RenderPins: CreateFlvWriter( m_pspd->m_strOutFileName, ( NULL != "
         L"pAudioPin ) , (LPVOID *)&pWritter)\r\nHRESULT: 0x",
         "Can't create FLV file",
         {L"Host Source", L"Video FLV Encoder", L"Muxer"}},
        {ORVANTIS_EXPORT_SWF,
         L"In COrvant_SWF::RenderPins: CreateSwfWriter(m_pspd->m_strOutFileName, "
         L"m_pspd->m_bCompress, m_pspd->m_nOutX, m_pspd->m_nOutY, m_pspd->m_nOutFps, "
         L"m_pspd->m_clrBackground, m_pspd->m_dwOutDuration * m_pspd->m_nOutFps / 1000, "
         L"(LPVOID *)&pWritter, bAudioPresent, 44100, true, 44100)\r\nHRESULT: 0x",
         "Can't create Swf file",
         {L"Host Source", L"Video SWF Encoder", L"Muxer"}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        HostGraph host(true);
        // The two folders in this path are not created, so the writer cannot open its file.
        ExportSettings s = Settings(c.type, dir.file("missing/folder/out"));
        ScopedCaptureLog capture;
        HRESULT hr = host.Export(s);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(host.FilterNames(), c.left);
        bool writerLogged = false, stepLogged = false;
        // Two separate level-2 entries are looked for, the writer's own message and the front
        // end's text for the step. Their order does not matter and other entries may stand between
        // them. The step's text is matched only up to the 0x, as the code itself is left open.
        for (const LogEntry& e : capture.log.entries()) {
            if (e.level == 2 && e.text == CStringW(c.writerError).str()) writerLogged = true;
            if (e.level == 2 && e.text.rfind(c.textStart, 0) == 0) stepLogged = true;
        }
        EXPECT_TRUE(writerLogged);
        EXPECT_TRUE(stepLogged);
    }
}
