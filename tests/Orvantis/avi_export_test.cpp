// The AVI-chain export objects (types 1, 5 and 6) wiring the installed compressors, the AVI
// multiplexer and the file writer into a host's graph: names, joins, the compressor lookups by
// name and the failing steps; the file they write judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvantis/COrvant_AVI.h"
#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/ffprobe.h"
#include "support/filter_names.h"
#include "support/host_graph.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

// "filter/pin" of the input pin the given output pin is joined to, empty when not joined.
std::wstring JoinedTo(IPin* out) {
    if (!out) return L"";
    CComPtr<IPin> to;
    if (out->ConnectedTo(&to) != S_OK) return L"";
    PIN_INFO info;
    to->QueryPinInfo(&info);
    std::wstring name = FilterName(info.pFilter) + L"/" + info.achName;
    // QueryPinInfo hands out the filter with a reference of its own, which must be released here,
    // after the name has been read from it.
    if (info.pFilter) info.pFilter->Release();
    return name;
}

// The defaults name two compressors that the export finds, so a test passes only the names it
// wants to vary.
ExportSettings Settings(LONG type, const std::string& file, const wchar_t* video = L"XviD MPEG-4 Codec",
                        const wchar_t* audio = L"MPEG Layer-3") {
    ExportSettings s{};
    s.m_nExportType = type;
    s.m_strOutFileName = CStringW::FromUtf8(file);
    s.m_strVideoCodec = video;
    s.m_strAudioCodec = audio;
    return s;
}

// Indexed by export type: 1, 5 and 6 hold the class names expected in the log texts, and the empty
// entries only fill the gaps.
const char* kClass[] = {"", "COrvant_AVI", "", "", "", "COrvant_MPG", "COrvant_DVD"};

TEST(AviExport, ChainNamesJoinsAndAFileThatFfprobeReads) {
    struct Case {
        LONG type;
        const wchar_t* video;
        const wchar_t* audio;
    } cases[] = {
        {ORVANTIS_EXPORT_AVI, L"XviD MPEG-4 Codec", L"MPEG Layer-3"},
        {ORVANTIS_EXPORT_AVI, L"xvid mpeg-4 codec", L"MPEG LAYER-3"}, // names match whatever their case
        // The intermediate files' compressors are fixed whatever the settings name.
        {ORVANTIS_EXPORT_MPEG, L"", L"No Such Codec"},
        {ORVANTIS_EXPORT_DVD, L"No Such Codec", L""},
    };
    for (const Case& c : cases) {
        // Each row runs without and with sound, in a fresh folder and graph, so no filter or file
        // carries over between runs.
        for (bool withAudio : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.type << (withAudio ? " with sound" : " without sound"));
            TempFolder dir;
            const std::string file = dir.file("x.avi");
            HostGraph host(withAudio);
            ExportSettings s = Settings(c.type, file, c.video, c.audio);
            // Must exist before the export runs, as the check for an empty error list below reads
            // what it captured.
            ScopedCaptureLog capture;
            ASSERT_EQ(host.Export(s), S_OK);
            // The source is the host's own; the export adds the rest. The audio compressor sits
            // between the video compressor and the file writer, and only when there is sound.
            std::vector<std::wstring> expected{L"Host Source", L"AviMux", L"VideoCodec"};
            if (withAudio) expected.push_back(L"AudioCodec");
            expected.push_back(L"FileWriter");
            EXPECT_EQ(host.FilterNames(), expected);
            EXPECT_EQ(FilterName(host.Find(L"VideoCodec")), L"VideoCodec");
            EXPECT_EQ(JoinedTo(host.videoPin), L"VideoCodec/XForm In");
            // Video takes the multiplexer's first input and sound its second, so the stream order
            // in the file doesn't depend on the settings.
            EXPECT_EQ(JoinedTo(PinOf(host.Find(L"VideoCodec"), PINDIR_OUTPUT, 0)), L"AviMux/Input 01");
            EXPECT_EQ(JoinedTo(host.audioPin), withAudio ? L"AudioCodec/XForm In" : L"");
            if (withAudio) {
                EXPECT_EQ(JoinedTo(PinOf(host.Find(L"AudioCodec"), PINDIR_OUTPUT, 0)), L"AviMux/Input 02");
            }
            EXPECT_EQ(JoinedTo(PinOf(host.Find(L"AviMux"), PINDIR_OUTPUT, 0)), L"FileWriter/In");
            EXPECT_TRUE(ErrorEntries(capture.log).empty());

            // The probes below need a finished file, so a run that ends in anything but
            // EC_COMPLETE stops the test here.
            ASSERT_EQ(host.Run(), EC_COMPLETE);
            auto video = Probe({"-v", "error", "-count_packets", "-select_streams", "v", "-show_entries",
                                "stream=codec_name,width,height,nb_read_packets", file});
            // Expected of all three types, also where the settings name an unknown compressor or
            // none.
            EXPECT_EQ(video["codec_name"], "mpeg4");
            EXPECT_EQ(video["width"], "32");
            EXPECT_EQ(video["height"], "32");
            // With -count_packets ffprobe reads the stream through and counts, so this is the
            // number of frames really in the file.
            EXPECT_EQ(video["nb_read_packets"], "10");
            auto audio = Probe({"-v", "error", "-select_streams", "a", "-show_entries",
                                "stream=codec_name,sample_rate,channels", file});
            // Without sound ffprobe has no audio stream to report, and the missing entry reads as
            // an empty text.
            EXPECT_EQ(audio["codec_name"], withAudio ? "mp3" : "");
            if (withAudio) {
                EXPECT_EQ(audio["sample_rate"], "44100");
                EXPECT_EQ(audio["channels"], "2");
            }
            ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
            EXPECT_EQ(decode.exitStatus, 0);
            // At "-v error" ffmpeg prints nothing but errors, so empty output means that every
            // packet decoded without a complaint.
            EXPECT_EQ(decode.err, "");
        }
    }
}

// The export builds in a fixed order: multiplexer, video compressor, audio compressor, file
// writer. A failing step ends it, and what was added before stays in the graph: an unknown audio
// name leaves the multiplexer and the video compressor but no file writer.
TEST(AviExport, ACompressorNameNotInstalledFailsAtItsStep) {
    struct Case {
        const char* name;
        const wchar_t* video;
        const wchar_t* audio;
        bool withAudio;
        HRESULT hr;
        // What the graph holds after the export, the host's source included.
        std::vector<std::wstring> filters;
        // The start of the one error entry expected, or null when the export succeeds and logs no
        // error.
        const wchar_t* text;
    } cases[] = {
        {"unknown video",
         L"No Such Codec",
         L"MPEG Layer-3",
         true,
         E_UNEXPECTED,
         {L"Host Source", L"AviMux"},
         L"Could not create video compressor!"},
        {"empty video",
         L"",
         L"MPEG Layer-3",
         false,
         E_UNEXPECTED,
         {L"Host Source", L"AviMux"},
         L"Could not create video compressor!"},
        {"unknown audio",
         L"XviD MPEG-4 Codec",
         L"No Such Codec",
         true,
         E_UNEXPECTED,
         {L"Host Source", L"AviMux", L"VideoCodec"},
         L"Could not create audio compressor!"},
        // Without an audio pin no audio compressor is looked for.
        {"unknown audio, no sound",
         L"XviD MPEG-4 Codec",
         L"No Such Codec",
         false,
         S_OK,
         {L"Host Source", L"AviMux", L"VideoCodec", L"FileWriter"},
         nullptr},
        // The names are looked for each in its own category.
        {"audio name as video",
         L"MPEG Layer-3",
         L"MPEG Layer-3",
         false,
         E_UNEXPECTED,
         {L"Host Source", L"AviMux"},
         L"Could not create video compressor!"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        HostGraph host(c.withAudio);
        ExportSettings s = Settings(ORVANTIS_EXPORT_AVI, dir.file("x.avi"), c.video, c.audio);
        ScopedCaptureLog capture;
        EXPECT_EQ(host.Export(s), c.hr) << c.name;
        EXPECT_EQ(host.FilterNames(), c.filters) << c.name;
        // Two filters are just the source and the multiplexer; a third means the video compressor
        // was added, so its joins can be checked.
        if (c.filters.size() > 2) {
            // The video part stays joined.
            EXPECT_EQ(JoinedTo(host.videoPin), L"VideoCodec/XForm In") << c.name;
            EXPECT_EQ(JoinedTo(PinOf(host.Find(L"VideoCodec"), PINDIR_OUTPUT, 0)), L"AviMux/Input 01")
                << c.name;
        }
        std::vector<LogEntry> errors = ErrorEntries(capture.log);
        if (!c.text) {
            EXPECT_TRUE(errors.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and lets the entry carry more text after it.
        EXPECT_EQ(errors[0].text.rfind(c.text, 0), 0u) << c.name << ": " << errors[0].text;
        EXPECT_EQ(errors[0].file, ".\\Orvantis.cpp") << c.name;
    }
}

// The three types share the failing step but not the class name in the log: type 5, for example,
// must give a text that starts with "In COrvant_MPG::RenderPins: ConnectManually(".
TEST(AviExport, FailedJoinNamesTheClassInItsText) {
    // A video pin that offers only sound: no compressor input takes it.
    for (LONG type : {ORVANTIS_EXPORT_AVI, ORVANTIS_EXPORT_MPEG, ORVANTIS_EXPORT_DVD}) {
        TempFolder dir;
        HostGraph host(false, true);
        ExportSettings s = Settings(type, dir.file("x.avi"));
        ScopedCaptureLog capture;
        EXPECT_TRUE(FAILED(host.Export(s))) << type;
        // The compressor is added before it is joined, so it remains in the graph, unconnected,
        // when the join fails.
        EXPECT_EQ(host.FilterNames(), (std::vector<std::wstring>{L"Host Source", L"AviMux", L"VideoCodec"}));
        std::vector<LogEntry> errors = ErrorEntries(capture.log);
        ASSERT_EQ(errors.size(), 1u) << type;
        const std::string text = std::string("In ") + kClass[type] +
                                 "::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pVideoCodec, 0 )";
        // Widening character by character is enough because the expected text is plain ASCII.
        EXPECT_EQ(errors[0].text.rfind(std::wstring(text.begin(), text.end()), 0), 0u) << errors[0].text;
    }
}

// The objects are built directly because their constructors take the null settings. The result is
// -1, distinct from the -2 that an empty file name gives in the next test.
TEST(AviExport, NoSettingsRefusedBeforeTheGraphIsTouched) {
    HostGraph host(true);
    COrvant_AVI avi(nullptr);
    COrvant_MPG mpg(nullptr);
    COrvant_DVD dvd(nullptr);
    for (COrvant* e : std::vector<COrvant*>{&avi, &mpg, &dvd})
        EXPECT_EQ(e->RenderPins(host.graph, host.videoPin, host.audioPin), -1);
    EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
}

TEST(AviExport, RefusedBeforeTheGraphIsTouched) {
    for (LONG type : {ORVANTIS_EXPORT_AVI, ORVANTIS_EXPORT_MPEG, ORVANTIS_EXPORT_DVD}) {
        HostGraph host(true);
        ExportSettings s = Settings(type, "");
        EXPECT_EQ(host.Export(s), -2) << type;
        // Still only the host's source: the empty file name is refused before the multiplexer, the
        // first filter of the chain, is added.
        EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"}) << type;
    }
}

} // namespace
