// QV_CreateMPG and QV_CreateDVD with the real ffmpeg, dvdauthor, genisoimage and libburn's stdio:
// pseudo-drive: the MPEG judged by ffprobe and ffmpeg, the disc by xorriso, libdvdread and
// ffprobe, the job's codes, message boxes, traces and logged causes, and nothing of a call left in
// the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/dvd_disc.h"
#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "win32/messagebox.h"

namespace {

// The sample host from the build tree, used here only to produce input files.
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";

// An intermediate file as the MPEG and DVD export objects write it: MPEG-4 video and MP3 sound in
// an AVI, one second at 25 frames per second.
void MakeIntermediate(const std::string& path) {
    ProgramResult r =
        RunProgram({kHost, "--type", "avi", "-o", path, "--size", "176x144", "--duration", "1"});
    // A failed ASSERT leaves this helper only, not its caller; SetUp then goes on to its own check
    // that the file has bytes.
    ASSERT_EQ(r.exitStatus, 0) << r.err;
}

// What the message boxes showed, with the number of log entries written before each.
struct Box {
    std::wstring text;
    // Shows where a box fell among the traces. With a log of just the begin and end traces, a box
    // between them records 1, which is below the final 2; a box after the end trace would record 2
    // and fail the comparison.
    size_t logEntriesBefore;
};
// Global because the message box hook is a plain function with no context argument. SetUp empties
// it, so one test does not count another's boxes.
std::vector<Box> g_boxes;
// Not owned. It points at a log on the running test's stack and must be null again before that log
// goes; while it is null, boxes record 0 entries.
const CaptureLog* g_log = nullptr;
void RecordBox(const WCHAR* text, const WCHAR*, UINT) {
    g_boxes.push_back({text, g_log ? g_log->entries().size() : 0});
}

// TV system 0 gives PAL (720x576) and 1 gives NTSC (720x480). The bit rates are in bits per
// second.
ExportSettings Settings(int tv, const std::string& out = {}) {
    ExportSettings s{};
    s.m_strOutFileName = CStringW::FromUtf8(out);
    s.m_nTVSystem = tv;
    s.m_nVideoBitrate = 4000000;
    s.m_nAudioBitrate = 192000;
    return s;
}

// Checks the first and the last entry and leaves those between to the caller. At least two are
// needed, since with a single entry the front and the back would be the same one.
void ExpectTracesAround(const CaptureLog& log, const std::wstring& name) {
    const auto entries = log.entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.front().text, name + L" Beg");
    EXPECT_EQ(entries.front().level, 0);
    EXPECT_EQ(entries.back().text, name + L" End");
    EXPECT_EQ(entries.back().level, 0);
    EXPECT_EQ(entries.back().file, ".\\Orvantis.cpp");
}

class MpegDvdExports : public testing::Test {
  protected:
    void SetUp() override {
        // The blank in the name shows that the path reaches the tools as one argument.
        m_input = m_work.file("inter mediate.avi");
        MakeIntermediate(m_input);
        m_inputBytes = ReadWholeFile(m_input);
        // Comparing an empty file with itself in TearDown would prove nothing.
        ASSERT_FALSE(m_inputBytes.empty());
        g_boxes.clear();
        SetMessageBoxHook(RecordBox);
    }
    void TearDown() override {
        // The hook is shared by the whole process, so it is taken out before other tests run.
        SetMessageBoxHook(nullptr);
        g_log = nullptr;
        // The input is never touched, and nothing of the calls is left in the temporary folder.
        EXPECT_EQ(ReadWholeFile(m_input), m_inputBytes);
        EXPECT_TRUE(m_tmp->Names().empty());
    }

    // Members are built in the order they are declared, so both folders exist before m_tmp. Made
    // later, they could land in the very folder that TearDown expects to find empty.
    TempFolder m_work;
    TempFolder m_bin;
    std::unique_ptr<ScopedTmpDir> m_tmp = std::make_unique<ScopedTmpDir>();
    std::string m_input;
    std::string m_inputBytes;
};

struct MpegCase {
    const char* name;
    int tv;
    // A bare file name inside the test's folder; the test builds the full path from it.
    const char* output;
    bool relative; // the output named relative to the current folder
    const char* size;
};

class MpegConversion : public MpegDvdExports, public testing::WithParamInterface<MpegCase> {};

TEST_P(MpegConversion, WritesADvdMpegThatFfmpegDecodes) {
    const MpegCase& c = GetParam();
    // The full path is used for judging the file even when the call gets the relative name. Both
    // mean the same file, because the current folder is the test's folder during the call.
    const std::string out = m_work.file(c.output);
    ExportSettings s = Settings(c.tv, c.relative ? c.output : out);
    int result;
    {
        ScopedCurrentFolder cwd(m_work.path());
        ScopedCaptureLog capture;
        result = QV_CreateMPG(CStringW::FromUtf8(m_input), &s);
        ExpectTracesAround(capture.log, L"QV_CreateMPG");
        EXPECT_TRUE(ErrorEntries(capture.log).empty());
    }
    ASSERT_EQ(result, 0);
    // Naming the file: protocol outright keeps a colon in the file's name from being read as the
    // end of a protocol name.
    auto video =
        Probe({"-select_streams", "v", "-show_entries", "stream=codec_name,width,height", "file:" + out});
    EXPECT_EQ(video["codec_name"], "mpeg2video");
    EXPECT_EQ(video["width"] + "x" + video["height"], c.size);
    auto audio =
        Probe({"-select_streams", "a", "-show_entries", "stream=codec_name,sample_rate", "file:" + out});
    EXPECT_EQ(audio["codec_name"], "ac3");
    EXPECT_EQ(audio["sample_rate"], "48000");
    // Decodes both streams and throws the result away. At this log level ffmpeg prints only
    // errors, so an empty error stream means that it met none.
    ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", "file:" + out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitStatus, 0);
    EXPECT_EQ(decode.err, "");
    g_boxes.clear();
}

// The dash and quote cases are given relative to the current folder, because a leading dash can be
// mistaken for an option only when no folder stands before it.
INSTANTIATE_TEST_SUITE_P(
    TvSystemsAndPaths, MpegConversion,
    testing::Values(MpegCase{"pal_blanks", 0, "out put.mpg", false, "720x576"},
                    MpegCase{"ntsc_blanks", 1, "the clip (ntsc).mpg", false, "720x480"},
                    MpegCase{"pal_leading_dash_and_colon", 0, "-y:clip.mpg", true, "720x576"},
                    MpegCase{"ntsc_quotes", 1, "it's \"quoted\".mpg", true, "720x480"}),
    [](const testing::TestParamInfo<MpegCase>& info) { return std::string(info.param.name); });

TEST_F(MpegDvdExports, MpegOfAMissingInputIsAFailureWithFfmpegsOwnLinesInTheLog) {
    ExportSettings s = Settings(0, m_work.file("out.mpg"));
    ScopedCaptureLog capture;
    // The missing file is discovered by ffmpeg itself, and its failure comes back as 3; the same
    // fault in a DVD job is code 4.
    EXPECT_EQ(QV_CreateMPG(CStringW::FromUtf8(m_work.file("missing.avi")), &s), 3);
    ExpectTracesAround(capture.log, L"QV_CreateMPG");
    // The cause first, then ffmpeg's own last lines, none of them its version banner.
    const std::vector<LogEntry> errors = ErrorEntries(capture.log);
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, L"ffmpeg failed with exit code 1: No such file or directory");
    EXPECT_NE(errors.back().text.find(L"No such file or directory"), std::wstring::npos);
    for (const LogEntry& e : errors)
        for (const wchar_t* banner : {L"ffmpeg version", L"configuration:", L"libavutil"})
            EXPECT_EQ(e.text.find(banner), std::wstring::npos) << CStringW(e.text.c_str()).ToUtf8();
    EXPECT_FALSE(std::filesystem::exists(m_work.file("out.mpg")));
    // The MPEG call reports through its result and the log only; the DVD call is the one that
    // shows a box.
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(MpegDvdExports, MpegOverItsOwnInputIsRefused) {
    // Another spelling of the input's path.
    ExportSettings s = Settings(0, m_work.path() + "/./inter mediate.avi");
    ScopedCaptureLog capture;
    // Comparing the two paths as text would miss this, as "/./" makes them differ. The refusal has
    // to come before anything opens the output for writing, and TearDown's comparison of the bytes
    // confirms that the input survived.
    EXPECT_EQ(QV_CreateMPG(CStringW::FromUtf8(m_input), &s), 4);
    ExpectTracesAround(capture.log, L"QV_CreateMPG");
    EXPECT_EQ(ErrorEntries(capture.log).size(), 1u);
}

// The search path of a DVD job's tools.
enum class Tools { Real, RecordingFfmpeg, None, FailingDvdauthor, NoImageTool };

// One DVD job: its surroundings, the code it must return and, where given, the cause it must log.
struct DvdCase {
    const char* name;
    int tv;
    const char* burner; // ORVANTIS_BURNER; "DISC" is a file of the test's folder; NULL unsets it
    Tools tools;
    bool missingInput;
    int code;
    const wchar_t* cause = nullptr; // in the platform's log
};

class DvdJob : public MpegDvdExports, public testing::WithParamInterface<DvdCase> {
  protected:
    // No value means that the search path stays as it is. Otherwise the path is m_bin alone, so a
    // tool that is not put there counts as not installed.
    std::optional<std::string> SearchPath(Tools tools) {
        // The shell does the redirection itself and ":" is built in, so the script works although
        // PATH holds nothing but m_bin.
        const std::string recorder = ": > '" + m_bin.file("ffmpeg-started") + "'\n";
        switch (tools) {
        case Tools::Real:
            return std::nullopt;
        case Tools::RecordingFfmpeg:
            WriteScript(m_bin.file("ffmpeg"), recorder);
            break;
        case Tools::None:
            break;
        case Tools::FailingDvdauthor:
            // The real ffmpeg is linked in so that the conversion succeeds and the job gets as far
            // as the authoring step.
            std::filesystem::create_symlink("/usr/bin/ffmpeg", m_bin.file("ffmpeg"));
            WriteScript(m_bin.file("dvdauthor"), "echo 'ERR: cannot author' >&2; exit 1\n");
            break;
        case Tools::NoImageTool:
            std::filesystem::create_symlink("/usr/bin/ffmpeg", m_bin.file("ffmpeg"));
            // With these two present, genisoimage is the one tool that cannot be found.
            std::filesystem::create_symlink("/usr/bin/dvdauthor", m_bin.file("dvdauthor"));
            break;
        }
        return m_bin.path();
    }
};

TEST_P(DvdJob, EndsWithItsCodeAndItsMessageBox) {
    const DvdCase& c = GetParam();
    const std::string disc = m_work.file("disc.iso");
    std::optional<std::string> burner;
    // "DISC" becomes "stdio:" plus the image's path in the test's folder, and other values are
    // passed on unchanged. With a null burner the value stays unset, which removes the variable
    // for the call.
    if (c.burner) burner = std::string(c.burner) == "DISC" ? "stdio:" + disc : std::string(c.burner);
    const std::string input = c.missingInput ? m_work.file("missing.avi") : m_input;
    // A DVD job has no use for the record's output name; the test checks later that no such file
    // appears.
    ExportSettings s = Settings(c.tv, m_work.file("never-read.mpg"));
    int result;
    {
        ScopedEnv burnerEnv("ORVANTIS_BURNER", burner);
        std::optional<std::string> path = SearchPath(c.tools);
        // Passing no value to ScopedEnv would unset PATH and hide the tools, so the present value
        // is handed back in for the Real case.
        if (!path && std::getenv("PATH")) path = std::getenv("PATH");
        ScopedEnv pathEnv("PATH", path);
        ScopedPlatformLog platformLog;
        ScopedCaptureLog capture;
        // Set just before the call, so that RecordBox can count the entries written up to each
        // box.
        g_log = &capture.log;
        result = QV_CreateDVD(CStringW::FromUtf8(input), &s);
        ExpectTracesAround(capture.log, L"QV_CreateDVD");
        // Any box came before the end trace.
        for (const Box& b : g_boxes)
            EXPECT_LT(b.logEntriesBefore, capture.log.entries().size());
        // The log ends with this block, so the pointer is dropped first.
        g_log = nullptr;
        // The cause is looked for in the platform's log, which is separate from the library's own
        // log holding the traces.
        if (c.cause) {
            EXPECT_TRUE(platformLog.Has(c.cause)) << CStringW(c.cause).ToUtf8();
        }
    }
    EXPECT_EQ(result, c.code);
    if (c.code == 0) {
        EXPECT_TRUE(g_boxes.empty());
    } else {
        ASSERT_EQ(g_boxes.size(), 1u);
        // The box carries the same number that the call returns.
        EXPECT_EQ(g_boxes[0].text, L"Error during create dvd.\nError code: " + std::to_wstring(c.code));
    }
    if (c.tools == Tools::RecordingFfmpeg) {
        // These jobs must be refused before the conversion, so that no time goes into a disc that
        // cannot be burnt.
        EXPECT_FALSE(std::filesystem::exists(m_bin.file("ffmpeg-started")));
    }
    EXPECT_FALSE(std::filesystem::exists(m_work.file("never-read.mpg")));
    // The image exists exactly when the job succeeded. In the burn_fails case the target is
    // /dev/full, so the image is absent there too.
    EXPECT_EQ(std::filesystem::exists(disc), c.code == 0);
    if (c.code != 0) return;

    // The disc: a DVD-Video folder whose title VOB ffprobe reads.
    ProgramResult list = RunProgram({"xorriso", "-indev", disc, "-ls", "/VIDEO_TS"});
    // xorriso puts the listed names in single quotes, so the names searched for carry them as
    // well.
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    for (const char* name :
         {"'VIDEO_TS.IFO'", "'VIDEO_TS.BUP'", "'VTS_01_0.IFO'", "'VTS_01_0.BUP'", "'VTS_01_1.VOB'"})
        EXPECT_NE(list.out.find(name), std::string::npos) << name << " in " << list.out;
    const std::string vob = m_work.file("title.vob");
    // xorriso copies files out of an image only after -osirrox has been turned on.
    ProgramResult extract =
        RunProgram({"xorriso", "-osirrox", "on", "-indev", disc, "-extract", "/VIDEO_TS/VTS_01_1.VOB", vob});
    ASSERT_EQ(extract.exitStatus, 0) << extract.err;
    auto video = Probe({"-select_streams", "v", "-show_entries", "stream=codec_name,width,height", vob});
    EXPECT_EQ(video["codec_name"], "mpeg2video");
    EXPECT_EQ(video["width"] + "x" + video["height"], c.tv == 1 ? "720x480" : "720x576");
    // And a DVD reader finds the title through the disc's UDF file system.
    std::string error;
    // xorriso read the ISO 9660 tree above, so this second reader covers the other file system on
    // the same disc.
    const std::optional<DvdTitleInfo> info = ReadDvdTitleInfo(disc, &error);
    ASSERT_TRUE(info.has_value()) << error;
    EXPECT_EQ(info->titles, 1);
    EXPECT_EQ(info->tvSystem, c.tv == 1 ? "NTSC" : "PAL");
}

// The device is checked before the TV system: system 2 gives code 2 without a device and 3 with
// one. After that, 3 also stands for an ffmpeg that cannot be found, 4 for a failed conversion, 5
// for a failed image and 6 for a failed burn. Writing to /dev/full always fails for lack of space,
// which gives the last case without a real drive.
INSTANTIATE_TEST_SUITE_P(
    Codes, DvdJob,
    testing::Values(DvdCase{"burnt_pal", 0, "DISC", Tools::Real, false, 0},
                    DvdCase{"burnt_ntsc", 1, "DISC", Tools::Real, false, 0},
                    DvdCase{"no_device_before_ffmpeg", 0, nullptr, Tools::RecordingFfmpeg, false, 2},
                    DvdCase{"tv_system_2_no_device", 2, nullptr, Tools::RecordingFfmpeg, false, 2},
                    DvdCase{"tv_system_2_with_device", 2, "DISC", Tools::RecordingFfmpeg, false, 3},
                    DvdCase{"ffmpeg_missing", 0, "DISC", Tools::None, false, 3},
                    DvdCase{"missing_input", 0, "DISC", Tools::Real, true, 4},
                    DvdCase{"iso_build_fails", 0, "DISC", Tools::FailingDvdauthor, false, 5,
                            L"dvdauthor failed (exit code 1): ERR: cannot author"},
                    DvdCase{"image_tool_missing", 0, "DISC", Tools::NoImageTool, false, 5,
                            L"genisoimage is not installed"},
                    DvdCase{"burn_fails", 0, "stdio:/dev/full", Tools::Real, false, 6},
                    DvdCase{"burner_not_stdio", 0, "/dev/sr9", Tools::RecordingFfmpeg, false, 2}),
    [](const testing::TestParamInfo<DvdCase>& info) { return std::string(info.param.name); });

TEST_F(MpegDvdExports, DvdWithATemporaryFolderPathTooLongIsCodeOne) {
    // With 300 more characters the path is longer than MAX_PATH (260), whatever the length of the
    // folder in front.
    ScopedEnv tmp("TMPDIR", std::string(m_tmp->path()) + "/" + std::string(300, 'x'));
    ExportSettings s = Settings(0);
    ScopedCaptureLog capture;
    EXPECT_EQ(QV_CreateDVD(CStringW::FromUtf8(m_input), &s), 1);
    ExpectTracesAround(capture.log, L"QV_CreateDVD");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, L"Error during create dvd.\nError code: 1");
}

TEST_F(MpegDvdExports, DvdWithoutARecordConvertsNothing) {
    // A usable device is named, so the result 3 comes from the missing record and not from the
    // device check, which would give 2.
    ScopedEnv burner("ORVANTIS_BURNER", "stdio:" + m_work.file("disc.iso"));
    ScopedCaptureLog capture;
    EXPECT_EQ(QV_CreateDVD(CStringW::FromUtf8(m_input), nullptr), 3);
    ExpectTracesAround(capture.log, L"QV_CreateDVD");
    // Just the begin and end traces: nothing is logged between them.
    EXPECT_EQ(capture.log.entries().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(m_work.file("disc.iso")));
}

TEST(MpegDvdExportNames, TheSharedLibraryExportsBothByName) {
    // nm -D lists the symbols other programs can link to, with T marking a function. The line
    // break after each name makes it match to its end, so a C++ mangled name with extra characters
    // would not pass.
    ProgramResult r = RunProgram({"nm", "-D", "--defined-only", ORVANTIS_LIBRARY_PATH});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    for (const char* name : {" T QV_CreateMPG\n", " T QV_CreateDVD\n", " T QV_CreateExportObject\n"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    // The conversion's own routines stay inside.
    for (const char* name : {"ConvertToDvdMpeg", " T RunProcess\n", " T _Z10RunProcess"})
        EXPECT_EQ(r.out.find(name), std::string::npos) << name;
}

} // namespace
