// The ffmpeg run of the MPEG and DVD conversions, with stand-in ffmpeg programs in a private
// search path: the argument vector, the results, the error lines in the log, the traces, and a
// temporary folder left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Orvantis/DvdMpegConversion.h"
#include "orvantis/orvantis.h"
#include "support/capture_log.h"
#include "support/host_runner.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "win32/commandline.h"

namespace {

// Cuts at each newline and makes no empty last line: "a\nb\n" gives "a" and "b", and an empty text
// gives no lines. Text after the last newline still counts as a line, and an empty line in the
// middle is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The wide log text becomes UTF-8 here so that the cases can compare and search it with narrow
// literals. The order of the entries is kept, because the cases read errors[0] as the cause.
std::vector<std::string> ErrorTexts(const CaptureLog& log) {
    std::vector<std::string> texts;
    for (const LogEntry& e : ErrorEntries(log))
        texts.push_back(CStringW(e.text.c_str()).ToUtf8());
    return texts;
}

// A real DVD MPEG of two seconds, and the intermediate file it was made from, shared by the
// cases of one test program.
class RealMpeg {
  public:
    // The first call runs both programs and later calls get the same object, so the costly export
    // and encoding happen once per test program. The cases only read the two files; one that
    // changed them would disturb the cases after it.
    static const RealMpeg& Get() {
        static RealMpeg m;
        return m;
    }
    std::string intermediate, mpeg;

  private:
    // Both steps need the real programs: ffmpeg is looked up by its bare name, so this has to run
    // while PATH is still the original one. No result is checked here; a run that produced nothing
    // shows up later, in the size check of ConversionOutcome.
    RealMpeg() {
        intermediate = m_folder.file("intermediate.avi");
        mpeg = m_folder.file("whole.mpg");
        RunProgram({std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export", "--type", "avi", "-o", intermediate,
                    "--size", "176x144", "--duration", "2"});
        RunProgram({"ffmpeg", "-v", "error", "-y", "-i", intermediate, "-target", "pal-dvd", mpeg});
    }
    TempFolder m_folder;
};

// A search path that holds only the stand-in "ffmpeg" of the test, and a private temporary folder.
class FakeFfmpeg : public testing::Test {
  protected:
    // Members are built in the order of their declaration, not of this list: m_real, m_bin,
    // m_work, m_path, m_tmp. m_path reads m_bin.path(), so m_bin must stay declared before it, and
    // m_real must stay first because it starts the real ffmpeg.
    FakeFfmpeg() : m_path("PATH", m_bin.path()) {}
    ~FakeFfmpeg() override { (void)m_real; }

    // Records its arguments, one a line, in args; writes its last argument's file (after
    // "file:") when told to.
    void Recording(bool writeOutput) {
        WriteScript(m_bin.file("ffmpeg"),
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + m_bin.file("args") + "'\n" +
                        (writeOutput ? "for a; do out=$a; done; : > \"${out#file:}\"\n" : ""));
    }
    std::vector<std::string> RecordedArgs() const { return Lines(ReadWholeFile(m_bin.file("args"))); }
    // Works only with the script of Recording, which writes args, and only for runs that have at
    // least one argument: a run without arguments leaves args empty and looks like no run.
    bool Started() const { return !ReadWholeFile(m_bin.file("args")).empty(); }

    const RealMpeg& m_real = RealMpeg::Get(); // made before the search path and temporary folder move
    TempFolder m_bin;
    TempFolder m_work; // made before the temporary folder moves
    ScopedEnv m_path;
    ScopedTmpDir m_tmp;
};

TEST(DvdMpegArguments, ThePartsWordsInOrderWithFilePaths) {
    // The output name starts with a dash on purpose. With "file:" in front, ffmpeg takes it as a
    // path and not as an option.
    EXPECT_EQ(DvdMpegArguments(L"in.avi", L"-out.mpg", 6000000, 192000, 0),
              (std::vector<CStringW>{L"ffmpeg", L"-hide_banner", L"-y", L"-i", L"file:in.avi", L"-b",
                                     L"6000000", L"-ab", L"192000", L"-ar", L"22050", L"-target", L"pal-dvd",
                                     L"file:-out.mpg"}));
    // Without the prefix "c:d.mpg" would look to ffmpeg like a protocol named "c". The bit rates
    // -5 and 0 must come through as they are, neither clamped nor refused.
    const auto ntsc = DvdMpegArguments(L"a b.avi", L"c:d.mpg", -5, 0, 1);
    ASSERT_EQ(ntsc.size(), 14u);
    // Index 6 is the word after -b, 8 the one after -ab, 12 the one after -target, and 13 the
    // output, so a word added or moved earlier in the vector shifts all of these.
    EXPECT_EQ(ntsc[6], CStringW(L"-5"));
    EXPECT_EQ(ntsc[8], CStringW(L"0"));
    EXPECT_EQ(ntsc[12], CStringW(L"ntsc-dvd"));
    EXPECT_EQ(ntsc[13], CStringW(L"file:c:d.mpg"));
    // Only 0 (PAL) and 1 (NTSC) name a target. Other values give an empty vector instead of a
    // default, so there is no command to run.
    for (int tv : {2, -1, 100})
        EXPECT_TRUE(DvdMpegArguments(L"in.avi", L"out.mpg", 1, 1, tv).empty()) << tv;
}

TEST_F(FakeFfmpeg, TheCommandLineInTheLogIsTheOneThatRan) {
    Recording(true);
    // The space makes the output word need quotes in the logged line, while the recorded argument
    // must come out without them.
    const std::string out = m_work.file("-out put.mpg");
    ScopedCaptureLog capture;
    ConvertToDvdMpeg(L"in \"1\".avi", CStringW::FromUtf8(out), 3000000, 128000, 0);
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{"-hide_banner", "-y", "-i", "file:in \"1\".avi", "-b",
                                                        "3000000", "-ab", "128000", "-ar", "22050", "-target",
                                                        "pal-dvd", "file:" + out}));
    const auto entries = capture.log.entries();
    ASSERT_FALSE(entries.empty());
    // The command line has to be the first entry, at level 0, ahead of the errors that the empty
    // output causes.
    EXPECT_EQ(entries[0].level, 0);
    const std::string line = CStringW(entries[0].text.c_str()).ToUtf8();
    // Only words with a space or a quote are put in quotes, and an inner quote gets a backslash:
    // in "1".avi becomes "file:in \"1\".avi" once it has its prefix, while pal-dvd stays bare.
    EXPECT_EQ(line, "ffmpeg -hide_banner -y -i \"file:in \\\"1\\\".avi\" -b 3000000 -ab 128000 -ar 22050 "
                    "-target pal-dvd \"file:" +
                        out + "\"");
    // Split back by the Windows rules, the line gives the words that ran.
    int n = 0;
    LPWSTR* words = CommandLineToArgvW(entries[0].text.c_str(), &n);
    ASSERT_TRUE(words);
    std::vector<std::string> split;
    // Starts at 1 because words[0] is the program name, which the recorded arguments do not
    // include.
    for (int i = 1; i < n; ++i)
        split.push_back(CStringW(words[i]).ToUtf8());
    // CommandLineToArgvW returns the pointers and their strings in one block, so one LocalFree
    // releases them all, and the words must be copied before it.
    LocalFree(words);
    EXPECT_EQ(split, RecordedArgs());
    EXPECT_TRUE(m_tmp.Names().empty());
}

// What a stand-in ffmpeg does with its output (OUT: the path after "file:"), what it says and how
// it ends, and what the conversion makes of it.
struct OutcomeCase {
    const char* name;
    const char* script;
    bool precreate;     // the output exists, empty, before ffmpeg runs (as the host makes it)
    const char* output; // NULL: a file of the test's folder
    int result;
    const char* firstError; // in the first error entry; NULL: no error entry
};

class ConversionOutcome : public FakeFfmpeg, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(ConversionOutcome, IsDoneOnlyForTheWholeFile) {
    const OutcomeCase& c = GetParam();
    const RealMpeg& real = RealMpeg::Get();
    // The cut cases keep the first 102400 bytes, so the real file must be clearly longer or they
    // would copy it whole and test nothing. This also stops the case when the real MPEG was never
    // made.
    ASSERT_GT(ReadWholeFile(real.mpeg).size(), 300000u);
    const std::string out = c.output ? c.output : m_work.file("out.mpg");
    if (c.precreate) WriteBytes(out, "");
    // The loop assigns OUT for every argument, so the last one, the output, is what remains.
    WriteScript(m_bin.file("ffmpeg"),
                "for a; do OUT=${a#file:}; done\nWHOLE='" + real.mpeg + "'\n" + c.script);
    ScopedCaptureLog capture;
    EXPECT_EQ(
        ConvertToDvdMpeg(CStringW::FromUtf8(real.intermediate), CStringW::FromUtf8(out), 6000000, 192000, 0),
        c.result);
    const std::vector<std::string> errors = ErrorTexts(capture.log);
    if (!c.firstError) {
        // errors[0] is evaluated only when the expectation fails, and then the list has at least
        // one entry.
        EXPECT_TRUE(errors.empty()) << errors[0];
    } else {
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.firstError), std::string::npos) << errors[0];
    }
    for (const LogEntry& e : capture.log.entries())
        EXPECT_EQ(e.file, ".\\Orvantis.cpp");
    // The error output's file and its private folder are gone.
    EXPECT_TRUE(m_tmp.Names().empty());
}

// Exit code 0 alone is not success: the output must be a regular file, readable as MPEG and
// complete, and the error output must not report a lost write. In last_write_lost_with_success the
// file is whole and only the message makes it fail. In disk_full_exit_1 the progress line and
// "Conversion failed!" are passed over and the system's error text is named, while invalid_input
// has no such text and keeps its whole line.
INSTANTIATE_TEST_SUITE_P(
    Runs, ConversionOutcome,
    testing::Values(
        OutcomeCase{"whole_mpeg", "/bin/cat \"$WHOLE\" > \"$OUT\"\n", true, nullptr, kDvdMpegDone, nullptr},
        OutcomeCase{"nothing_into_the_hosts_empty_file", "exit 0\n", true, nullptr, kDvdMpegFailed,
                    "ffmpeg did not write the whole MPEG file"},
        OutcomeCase{"no_file_at_all", "exit 0\n", false, nullptr, kDvdMpegFailed, "there is no file"},
        OutcomeCase{"cut_at_100_kB_with_success", "/usr/bin/head -c 102400 \"$WHOLE\" > \"$OUT\"\n", true,
                    nullptr, kDvdMpegFailed, "it ends after"},
        OutcomeCase{"last_write_lost_with_success",
                    "/bin/cat \"$WHOLE\" > \"$OUT\"\necho \"Error closing file file:$OUT: No space left on "
                    "device\" >&2\n",
                    true, nullptr, kDvdMpegFailed, "No space left on device"},
        OutcomeCase{"not_an_mpeg", "echo 'not an mpeg' > \"$OUT\"\n", true, nullptr, kDvdMpegFailed,
                    "libavformat cannot read it"},
        OutcomeCase{"a_device", "/bin/cat \"$WHOLE\" > \"$OUT\"\n", false, "/dev/null", kDvdMpegFailed,
                    "it is not a regular file"},
        OutcomeCase{"disk_full_exit_1",
                    "/usr/bin/head -c 102400 \"$WHOLE\" > \"$OUT\"\n"
                    "echo 'frame=   22 fps=0.0 q=2.0 Lsize=     100kB' >&2\n"
                    "echo \"Error writing trailer of file:$OUT: No space left on device\" >&2\n"
                    "echo 'Conversion failed!' >&2\nexit 1\n",
                    true, nullptr, kDvdMpegFailed, "ffmpeg failed with exit code 1: No space left on device"},
        OutcomeCase{"file_size_limit_signal", "kill -XFSZ $$\n", true, nullptr, kDvdMpegFailed,
                    "ffmpeg was ended by signal 25: File size limit exceeded"},
        OutcomeCase{"invalid_input", "echo 'file:x: Invalid data found when processing input' >&2\nexit 1\n",
                    true, nullptr, kDvdMpegFailed,
                    "exit code 1: file:x: Invalid data found when processing input"}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(FakeFfmpeg, AFailedRunLogsItsCauseAndLastErrorLinesAndLeavesNoFile) {
    std::string body;
    // Twelve lines are more than the log keeps, so the case shows which ones are dropped.
    for (int i = 1; i <= 12; ++i)
        body += "echo 'line " + std::to_string(i) + "' >&2\n";
    WriteScript(m_bin.file("ffmpeg"), body + "exit 1\n");
    ScopedCaptureLog capture;
    EXPECT_EQ(RunProcess({L"ffmpeg", L"-i", L"x"}), kDvdMpegFailed);
    // The last line of the error output is named as the cause, since none of the twelve holds a
    // system error text.
    std::vector<std::string> expected = {"ffmpeg failed with exit code 1: line 12"};
    for (int i = 5; i <= 12; ++i)
        expected.push_back("ffmpeg: line " + std::to_string(i));
    EXPECT_EQ(ErrorTexts(capture.log), expected);
    for (const LogEntry& e : capture.log.entries())
        EXPECT_EQ(e.file, ".\\Orvantis.cpp");
    // The error output's file and its private folder are gone.
    EXPECT_TRUE(m_tmp.Names().empty());
}

struct CauseCase {
    const char* name;
    const char* errorOutput;
    const char* cause;
};

class FailureCause : public testing::TestWithParam<CauseCase> {};

TEST_P(FailureCause, IsNamedFromFfmpegsErrorLines) {
    EXPECT_EQ(FfmpegFailureCause(GetParam().errorOutput), GetParam().cause);
}

// A system error is returned without the path before it, so "file:missing.avi: No such file or
// directory" gives only the part after the name. Without one, the last telling line is returned
// whole. In no_system_error the carriage return ends the progress text, so the message after it
// counts as a line of its own, and the closing "Conversion failed!" is skipped.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FailureCause,
    testing::Values(CauseCase{"disk_full",
                              "Input #0, avi, from 'file:in.avi':\n"
                              "[mpeg @ 0x1] av_interleaved_write_frame(): No space left on device\n"
                              "frame=   22 fps=0.0 q=2.0 Lsize=     272kB time=00:00:01.11\n"
                              "video:256kB audio:26kB subtitle:0kB other streams:0kB global headers:0kB\n"
                              "Error closing file file:/x.mpg: No space left on device\nConversion failed!\n",
                              "No space left on device"},
                    CauseCase{"file_too_large",
                              "Error writing trailer of file:cut.mpg: File too large\nConversion failed!\n",
                              "File too large"},
                    CauseCase{"missing_input", "file:missing.avi: No such file or directory\n",
                              "No such file or directory"},
                    CauseCase{"no_system_error",
                              "frame=    1 fps=0.0\r[mpeg2video @ 0x2] bitrate too low\nConversion failed!\n",
                              "[mpeg2video @ 0x2] bitrate too low"},
                    CauseCase{"nothing_said", "", ""}),
    [](const testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

TEST_F(FakeFfmpeg, QVCreateMpgResultsAndTraces) {
    struct Case {
        const char* name;
        int tv;
        const char* script; // NULL: no ffmpeg in the search path
        int result;
        bool started;
    } cases[] = {
        {"written", 0, "for a; do out=$a; done; /bin/cat \"$WHOLE\" > \"${out#file:}\"\n", 0, true},
        {"ffmpeg_fails", 1, "echo 'Invalid data found' >&2; exit 1\n", 3, true},
        {"killed", 0, "kill -KILL $$\n", 3, true},
        {"no_ffmpeg", 0, nullptr, 1, false},
        {"tv_system_2", 2, "", 2, false},
        {"tv_system_minus_1", -1, "", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_bin.file("ffmpeg").c_str());
        std::remove(m_bin.file("started").c_str());
        // The marker is written before the case's own script, so a run that kills itself still
        // counts as started.
        if (c.script)
            WriteScript(m_bin.file("ffmpeg"), "WHOLE='" + RealMpeg::Get().mpeg + "'\n: > '" +
                                                  m_bin.file("started") + "'\n" + c.script);
        ExportSettings s{};
        s.m_strOutFileName = CStringW::FromUtf8(m_work.file(std::string(c.name) + ".mpg"));
        s.m_nTVSystem = c.tv;
        s.m_nVideoBitrate = 6000000;
        s.m_nAudioBitrate = 192000;
        ScopedCaptureLog capture;
        EXPECT_EQ(QV_CreateMPG(CStringW::FromUtf8(RealMpeg::Get().intermediate), &s), c.result);
        EXPECT_EQ(access(m_bin.file("started").c_str(), F_OK) == 0, c.started);
        const auto entries = capture.log.entries();
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries.front().text, L"QV_CreateMPG Beg");
        EXPECT_EQ(entries.back().text, L"QV_CreateMPG End");
        // Everything between the traces: the command line at level 0, failures at level 2.
        if (c.started) {
            // rfind with position 0 looks only at the start, so this is a prefix test. The path is
            // expected without quotes, so the shared folder's path must not contain a space.
            EXPECT_EQ(entries[1].text.rfind(std::wstring(L"ffmpeg -hide_banner -y -i file:") +
                                                CStringW::FromUtf8(RealMpeg::Get().intermediate).c_str() +
                                                L" -b 6000000 -ab 192000",
                                            0),
                      0u);
        }
        // Compares both ways: results 1 and 3 must log an error, and 0 and 2 must not. A refused
        // TV system is told only by the result.
        EXPECT_EQ(ErrorEntries(capture.log).empty(), c.result == 0 || c.result == 2);
        EXPECT_TRUE(m_tmp.Names().empty());
    }
}

TEST_F(FakeFfmpeg, NoRecordIsRefusedWithNothingStarted) {
    Recording(true);
    ScopedCaptureLog capture;
    // A null record shares its result with an unknown TV system, so the host cannot tell the two
    // apart by the number.
    EXPECT_EQ(QV_CreateMPG(L"in.avi", nullptr), kDvdMpegBadTvSystem);
    EXPECT_FALSE(Started());
    // Two entries leave room for the begin and end traces and for nothing else, neither a command
    // line nor an error.
    EXPECT_EQ(capture.log.entries().size(), 2u);
}

} // namespace
