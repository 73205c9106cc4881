// The WMV export object (type 4): the chain it builds with and without the host's sound, its
// traces, the profile folder and the profile's road into the writer (copied once from the
// all-users folder, the user's copy first, placeholders, byte-order mark), the failing steps,
// and the file the chain writes, judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Orvantis/COrvant_WMV.h"
#include "com/combase.h"
#include "dshow/filters/asfwriter.h"
#include "support/capture_log.h"
#include "support/ffprobe.h"
#include "support/host_graph.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"
#include "support/wmv_folders.h"
#include "win32/shellfolders.h"
#include "wmf/wmprofiledata.h"
#include "wmf/wmsdk.h"

namespace {

// The video size stays as placeholders, so one profile text serves different sizes: the writer
// takes 32 by 32 from the defaults of Settings, or 640 by 480 where a test asks for it.
const std::string kAnySize = ProfileXml("%IMAGE_WIDTH%", "%IMAGE_HEIGHT%");

// The export object keeps the address of its settings record, not a copy, so a caller holds the
// result in a local that lives as long as the export does. The file name goes in as UTF-8 and is
// widened here.
ExportSettings Settings(const std::string& file, const wchar_t* profile, LONG w = 32, LONG h = 32) {
    ExportSettings s{};
    s.m_nExportType = ORVANTIS_EXPORT_WMV;
    s.m_strOutFileName = CStringW::FromUtf8(file);
    s.m_strWMVProfile = profile;
    s.m_nOutX = w;
    s.m_nOutY = h;
    return s;
}

// Keeps the entries of level 0 that begin with the class prefix and cuts its 13 characters:
// "COrvant_WMV::RenderPins exit" becomes "RenderPins exit". The order of logging is kept, so tests
// can compare whole sequences or just the last step.
std::vector<std::wstring> Traces(const CaptureLog& log) {
    std::vector<std::wstring> texts;
    for (const LogEntry& e : log.entries())
        if (e.level == 0 && e.text.rfind(L"COrvant_WMV::", 0) == 0) texts.push_back(e.text.substr(13));
    return texts;
}

// The profile the export configured its writer with.
WmProfileDescription WriterProfile(HostGraph& host) {
    // The smart pointer queries the filter for its configuration interface and stays null if there
    // is none. That and a failed GetCurrentProfile both give an empty description, so a test fails
    // on the contents.
    CComQIPtr<IConfigAsfWriter> config(host.Find(L"ASF File Writer"));
    CComPtr<IWMProfile> profile;
    if (!config || FAILED(config->GetCurrentProfile(&profile))) return {};
    CComQIPtr<IWMProfileDescription> d(profile);
    return d ? d->Description() : WmProfileDescription{};
}

TEST(WmvExport, TheFactoryMakesTheObjectOfTypeFour) {
    ExportSettings s = Settings("x.wmv", L"p.prx");
    COrvant* e = QV_CreateExportObject(&s);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<COrvant_WMV*>(e), nullptr);
    // Compares addresses, not contents: the object must refer to the caller's own record.
    EXPECT_EQ(static_cast<COrvant_WMV*>(e)->GetSettings(), &s);
    e->Release();
}

TEST(WmvExport, ChainTracesAndAFileThatFfprobeReads) {
    // Each round gets new folders. With a shared set, the second round would find the user's copy
    // made by the first, and the "Profile Not found" and "Profile Copy" traces would be missing.
    for (bool withAudio : {false, true}) {
        SCOPED_TRACE(withAudio ? "with sound" : "without sound");
        ScopedWmvFolders folders;
        folders.PutCommon("any.prx", Utf16Le(kAnySize));
        TempFolder dir;
        const std::string file = dir.file("x.wmv");
        HostGraph host(withAudio);
        ExportSettings s = Settings(file, L"any.prx");
        // Capturing starts after the host graph is built, so what is compared below comes from the
        // export itself.
        ScopedCaptureLog capture;
        ASSERT_EQ(host.Export(s), S_OK);
        // The comparison includes the order of the names. The silence source stands last and is
        // there only when the host gives no sound.
        std::vector<std::wstring> names{L"Host Source", L"ASF File Writer", L"WaitEndOfStream Filter"};
        if (!withAudio) names.push_back(L"Silence Audio Source Filter");
        EXPECT_EQ(host.FilterNames(), names);
        EXPECT_EQ(JoinedInput(host.videoPin), L"WaitEndOfStream Filter/Input");
        EXPECT_EQ(JoinedInput(PinOf(host.Find(L"WaitEndOfStream Filter"), PINDIR_OUTPUT, 0)),
                  L"ASF File Writer/Video Input 01");
        // The writer's audio input is joined in both rounds: to the host's own pin, or to the
        // first output of the silence filter.
        IPin* sound = withAudio ? host.audioPin.p
                                : PinOf(host.Find(L"Silence Audio Source Filter"), PINDIR_OUTPUT, 0).p;
        EXPECT_EQ(JoinedInput(sound), L"ASF File Writer/Audio Input 01");
        const std::vector<std::wstring> traces{L"RenderPins It has begun",      L"RenderPins Config",
                                               L"RenderPins Profile Not found", L"RenderPins Profile Copy",
                                               L"RenderPins Open File Suc",     L"RenderPins exit"};
        EXPECT_EQ(Traces(capture.log), traces);
        EXPECT_TRUE(ErrorEntries(capture.log).empty());
        // The copy is the user's now.
        EXPECT_EQ(ReadFileBytes(folders.UserProfiles() + "any.prx"), Utf16Le(kAnySize));

        // The graph has to run to completion before the file is probed; Export only builds the
        // chain.
        ASSERT_EQ(host.Run(), EC_COMPLETE);
        // With -count_frames ffprobe decodes the stream and fills nb_read_frames, so the 10 below
        // is a count of frames read and not a number taken from a header.
        auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=codec_name,width,height,nb_read_frames", file});
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], "32");
        EXPECT_EQ(video["height"], "32");
        EXPECT_EQ(video["nb_read_frames"], "10");
        auto audio =
            Probe({"-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name", file});
        EXPECT_EQ(audio["codec_name"], "wmav2");
        // Decodes the whole file and discards the result. ffmpeg can report decoding errors and
        // still exit with 0, so its error output must be empty as well.
        ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
        EXPECT_EQ(decode.exitStatus, 0);
        EXPECT_EQ(decode.err, "");
    }
}

TEST(WmvExport, AProfileIsCopiedOnceAndTheUsersCopyWins) {
    ScopedWmvFolders folders;
    folders.PutCommon("p.prx", Utf16Le(ProfileXml("640", "480")));
    TempFolder dir;
    {
        HostGraph host(true);
        ExportSettings s = Settings(dir.file("a.wmv"), L"p.prx");
        ScopedCaptureLog capture;
        ASSERT_EQ(host.Export(s), S_OK);
        // Index 2 follows "It has begun" and "Config": the search in the user's folder is the
        // first step that depends on the profile.
        EXPECT_EQ(Traces(capture.log)[2], L"RenderPins Profile Not found");
        // The settings ask for 32 by 32, yet the width is 640: a profile without placeholders
        // keeps its own size. Stream 1 is the video, as the sound is declared first.
        EXPECT_EQ(WriterProfile(host).streams.at(1).width, 640);
    }
    // The user's copy is used as it is, and never replaced, even when the two differ.
    folders.PutUser("p.prx", Utf16Le(ProfileXml("48", "32")));
    // The second run shows that a successful export leaves the user's copy alone too. Width 48
    // against 640 tells which of the two files reached the writer.
    for (int run = 0; run < 2; ++run) {
        HostGraph host(true);
        ExportSettings s = Settings(dir.file("b.wmv"), L"p.prx");
        ScopedCaptureLog capture;
        ASSERT_EQ(host.Export(s), S_OK);
        const std::vector<std::wstring> traces{L"RenderPins It has begun", L"RenderPins Config",
                                               L"RenderPins Open File Suc", L"RenderPins exit"};
        EXPECT_EQ(Traces(capture.log), traces);
        EXPECT_EQ(WriterProfile(host).streams.at(1).width, 48);
        EXPECT_EQ(ReadFileBytes(folders.UserProfiles() + "p.prx"), Utf16Le(ProfileXml("48", "32")));
    }
}

TEST(WmvExport, PlaceholdersTakeTheRecordsSizeAndAMarkIsAccepted) {
    std::string xml = kAnySize;
    // The 11 characters of name="Test" give way to a name that holds both placeholders. This shows
    // that replacement covers the whole text and each occurrence, not just the size of the video
    // stream: the name must come out as "Test 640x480".
    xml.replace(xml.find("name=\"Test\""), 11, "name=\"Test %IMAGE_WIDTH%x%IMAGE_HEIGHT%\"");
    for (bool bom : {false, true}) {
        ScopedWmvFolders folders;
        folders.PutUser("p.prx", Utf16Le(xml, bom));
        TempFolder dir;
        HostGraph host(false);
        ExportSettings s = Settings(dir.file("x.wmv"), L"p.prx", 640, 480);
        ASSERT_EQ(host.Export(s), S_OK) << bom;
        WmProfileDescription p = WriterProfile(host);
        EXPECT_EQ(p.name, L"Test 640x480");
        EXPECT_EQ(p.streams.at(1).width, 640);
        EXPECT_EQ(p.streams.at(1).height, 480);
    }
}

TEST(WmvExport, AProfileFoundNowhereOrNamedEmptyFailsToOpen) {
    for (const wchar_t* name : {L"missing.prx", L""}) {
        SCOPED_TRACE(testing::Message() << "profile '" << CStringW(name).ToUtf8() << "'");
        ScopedWmvFolders folders;
        TempFolder dir;
        HostGraph host(false);
        ExportSettings s = Settings(dir.file("x.wmv"), name);
        ScopedCaptureLog capture;
        EXPECT_EQ(host.Export(s), E_UNEXPECTED);
        // The writer and the wait filter are added, and the host's video pin is joined, before the
        // profile is opened. A failure there leaves them in the graph, while the silence source
        // has not been added yet.
        const std::vector<std::wstring> names{L"Host Source", L"ASF File Writer", L"WaitEndOfStream Filter"};
        EXPECT_EQ(host.FilterNames(), names);
        EXPECT_EQ(JoinedInput(host.videoPin), L"WaitEndOfStream Filter/Input");
        std::vector<LogEntry> errors = ErrorEntries(capture.log);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].text, L"COrvant_WMV::RenderPins Open File Bad");
        // The reason (see wmv_profile_faults_test.cpp), then the HRESULT.
        const std::wstring hrLine = L"\r\nHRESULT: 0x8000FFFF: 'E_UNEXPECTED'";
        // Strictly greater, so that some reason text stands before the HRESULT line; it also keeps
        // the unsigned subtraction below from wrapping.
        ASSERT_GT(errors[1].text.size(), hrLine.size());
        EXPECT_EQ(errors[1].text.substr(errors[1].text.size() - hrLine.size()), hrLine);
        EXPECT_EQ(Traces(capture.log).back(), L"RenderPins catch");
    }
}

TEST(WmvExport, WithoutAnAsfWriterNothingIsAdded) {
    ScopedWmvFolders folders;
    CoUnregisterClass(CLSID_WMAsfWriter);
    TempFolder dir;
    HostGraph host(true);
    ExportSettings s = Settings(dir.file("x.wmv"), L"p.prx");
    ScopedCaptureLog capture;
    EXPECT_EQ(host.Export(s), REGDB_E_CLASSNOTREG);
    // The registration is shared by the whole process, so it is restored right after the export,
    // before an ASSERT below could leave the test and let later tests run without a writer.
    CoRegisterClass(CLSID_WMAsfWriter, &CreateAsfWriter);
    EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
    std::vector<LogEntry> errors = ErrorEntries(capture.log);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the text after the line break is left open.
    EXPECT_EQ(errors[0].text.rfind(
                  L"In COrvant_WMV::RenderPins: pASFWriter.CoCreateInstance( CLSID_WMAsfWriter )\r\n", 0),
              0u);
}

TEST(WmvExport, AProfileBeyondAThirtyTwoBitSizeIsRefused) {
    ScopedWmvFolders folders;
    folders.PutUser("huge.prx", Utf16Le(kAnySize));
    // The size is 4294967298 bytes, whose low 32 bits are just 2. Code that looked at the low half
    // alone would take this for a tiny file.
    std::filesystem::resize_file(folders.UserProfiles() + "huge.prx", (uint64_t(1) << 32) + 2); // sparse
    TempFolder dir;
    HostGraph host(false);
    ExportSettings s = Settings(dir.file("x.wmv"), L"huge.prx");
    ScopedCaptureLog capture;
    EXPECT_EQ(host.Export(s), E_UNEXPECTED);
    std::vector<LogEntry> errors = ErrorEntries(capture.log);
    // One entry and no "Open File Bad": the file opens, and it is the size step that refuses it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind(L"Bad GetFileSize.\r\n", 0), 0u);
}

TEST(WmvExport, AFailingLaterStepReturnsItsResult) {
    std::string videoFirst = ProfileXml("32", "32");
    {
        // Swaps the two stream blocks: the text before the first, then the second, the first, and
        // the closing tag. Searching from a + 1 keeps the second search from finding the first
        // block again.
        const size_t a = videoFirst.find(" <streamconfig"), b = videoFirst.find(" <streamconfig", a + 1),
                     end = videoFirst.find("</profile>");
        videoFirst = videoFirst.substr(0, a) + videoFirst.substr(b, end - b) + videoFirst.substr(a, b - a) +
                     videoFirst.substr(end);
    }
    // Each row gets one step further or fails in another way, and names the logged text of the
    // step that fails. With the video declared first, the writer's input 1 is no longer the video
    // input, so the wait filter cannot be joined to it.
    const struct {
        const char* what;
        std::string xml;
        bool videoIsSound;
        HRESULT hr;
        const wchar_t* text;
    } cases[] = {
        {"no profile text", "<template/>", false, E_INVALIDARG,
         L"In COrvant_WMV::RenderPins: pProfileManager->LoadProfileByData( str.GetBuffer(), & pProfile )"},
        {"an encoder not installed", ProfileXml("32", "32", "WMV3"), false, NS_E_VIDEO_CODEC_NOT_INSTALLED,
         L"In COrvant_WMV::RenderPins: pConfigAsfWriter->ConfigureFilterUsingProfile(pProfile)"},
        {"video declared first", videoFirst, false, VFW_E_NO_ACCEPTABLE_TYPES,
         L"In COrvant_WMV::RenderPins: ConnectFiltersManually( pGraphBuilder, pWaitFilter, 0, pASFWriter, 1, "
         L"true )"},
        {"a video pin that gives sound", kAnySize, true, VFW_E_CANNOT_CONNECT,
         L"In COrvant_WMV::RenderPins: ConnectManually( pGraphBuilder, pVideoPin, pWaitFilter, 0 )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedWmvFolders folders;
        folders.PutUser("p.prx", Utf16Le(c.xml));
        TempFolder dir;
        HostGraph host(false, c.videoIsSound);
        ExportSettings s = Settings(dir.file("x.wmv"), L"p.prx");
        ScopedCaptureLog capture;
        EXPECT_EQ(host.Export(s), c.hr);
        std::vector<LogEntry> errors = ErrorEntries(capture.log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text.rfind(std::wstring(c.text) + L"\r\n", 0), 0u)
            << CStringW(errors[0].text.c_str()).ToUtf8();
        EXPECT_EQ(Traces(capture.log).back(), L"RenderPins catch");
        if (c.hr == NS_E_VIDEO_CODEC_NOT_INSTALLED) {
            EXPECT_NE(errors[0].text.find(L"'NS_E_VIDEO_CODEC_NOT_INSTALLED'"), std::wstring::npos);
        }
    }
}

TEST(WmvExport, NoSettingsOrNoFileNameReturnAtOnce) {
    HostGraph host(false);
    ScopedCaptureLog capture;
    // Made without the factory, so it has no settings record. The two early returns are the plain
    // numbers -1 and -2, and both come before the "It has begun" trace and before the graph is
    // touched.
    COrvant_WMV bare;
    EXPECT_EQ(bare.RenderPins(host.graph, host.videoPin, nullptr), -1);
    ExportSettings s = Settings("", L"p.prx");
    EXPECT_EQ(host.Export(s), -2);
    EXPECT_EQ(host.FilterNames(), std::vector<std::wstring>{L"Host Source"});
    const std::vector<std::wstring> traces{L"RenderPins if ( NULL == m_pspd )",
                                           L"RenderPins if ( true == m_pspd->m_strOutFileName.IsEmpty() )"};
    EXPECT_EQ(Traces(capture.log), traces);
}

TEST(WmvExport, TheProfileFolderAndItsLevels) {
    ScopedWmvFolders folders;
    const CStringW user = COrvant_WMV::GetProfileFolder(true, CSIDL_APPDATA);
    EXPECT_EQ(user.ToUtf8(), folders.UserProfiles());
    EXPECT_TRUE(std::filesystem::is_directory(folders.UserProfiles()));
    // Without the create flag the levels are not made; the path is given all the same.
    EXPECT_EQ(COrvant_WMV::GetProfileFolder(false, CSIDL_COMMON_APPDATA).ToUtf8(), folders.CommonProfiles());
    // Must be checked before the next step puts a plain file at this very path.
    EXPECT_FALSE(std::filesystem::exists(folders.CommonData() + "/Torvel"));
    // A file where a level should be: no folder.
    { std::ofstream(folders.CommonData() + "/Torvel"); }
    // An empty string is the sign that a level could not be made, so callers have to test for it
    // before they append a file name.
    EXPECT_EQ(COrvant_WMV::GetProfileFolder(true, CSIDL_COMMON_APPDATA).ToUtf8(), "");
    EXPECT_FALSE(COrvant_WMV::EnsureDirectory(CStringW::FromUtf8(folders.CommonData() + "/Torvel")));
    EXPECT_TRUE(COrvant_WMV::EnsureDirectory(CStringW::FromUtf8(folders.CommonData() + "/new")));
    // The same call again: a folder that is already there counts as success.
    EXPECT_TRUE(COrvant_WMV::EnsureDirectory(CStringW::FromUtf8(folders.CommonData() + "/new")));
    // Only the last level is made. As "a" does not exist, "a/b" fails, which is why a path of
    // several levels has to be made one level at a time.
    EXPECT_FALSE(COrvant_WMV::EnsureDirectory(CStringW::FromUtf8(folders.CommonData() + "/a/b")));
}

} // namespace
