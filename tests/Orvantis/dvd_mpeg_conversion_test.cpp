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
#include "support/scoped_env.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"

namespace {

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

std::vector<std::string> ErrorTexts(const CaptureLog& log) {
    std::vector<std::string> texts;
    for (const LogEntry& e : ErrorEntries(log))
        texts.push_back(CStringW(e.text.c_str()).ToUtf8());
    return texts;
}

// A search path that holds only the stand-in "ffmpeg" of the test, and a private temporary folder.
class FakeFfmpeg : public testing::Test {
  protected:
    FakeFfmpeg() : m_path("PATH", m_bin.path()) {}

    // Records its arguments, one a line, in args; writes its last argument's file (after
    // "file:") when told to.
    void Recording(bool writeOutput) {
        WriteScript(m_bin.file("ffmpeg"),
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + m_bin.file("args") + "'\n" +
                        (writeOutput ? "for a; do out=$a; done; : > \"${out#file:}\"\n" : ""));
    }
    std::vector<std::string> RecordedArgs() const { return Lines(ReadWholeFile(m_bin.file("args"))); }
    bool Started() const { return !ReadWholeFile(m_bin.file("args")).empty(); }

    TempFolder m_bin;
    TempFolder m_work; // made before the temporary folder moves
    ScopedEnv m_path;
    ScopedTmpDir m_tmp;
};

TEST(DvdMpegArguments, ThePartsWordsInOrderWithFilePaths) {
    EXPECT_EQ(DvdMpegArguments(L"in.avi", L"-out.mpg", 6000000, 192000, 0),
              (std::vector<CStringW>{L"ffmpeg", L"-y", L"-i", L"file:in.avi", L"-b", L"6000000", L"-ab",
                                     L"192000", L"-ar", L"22050", L"-target", L"pal-dvd", L"file:-out.mpg"}));
    const auto ntsc = DvdMpegArguments(L"a b.avi", L"c:d.mpg", -5, 0, 1);
    ASSERT_EQ(ntsc.size(), 13u);
    EXPECT_EQ(ntsc[5], CStringW(L"-5"));
    EXPECT_EQ(ntsc[7], CStringW(L"0"));
    EXPECT_EQ(ntsc[11], CStringW(L"ntsc-dvd"));
    EXPECT_EQ(ntsc[12], CStringW(L"file:c:d.mpg"));
    for (int tv : {2, -1, 100})
        EXPECT_TRUE(DvdMpegArguments(L"in.avi", L"out.mpg", 1, 1, tv).empty()) << tv;
    EXPECT_EQ(
        DvdMpegCommandLine(L"C:\\in put.avi", L"out.mpg", 2000000, -1, 1),
        CStringW(
            L"ffmpeg -y -i \"C:\\in put.avi\" -b 2000000 -ab -1 -ar 22050 -target ntsc-dvd \"out.mpg\""));
}

TEST_F(FakeFfmpeg, ASuccessfulRunThatWroteItsFileIsDone) {
    Recording(true);
    const std::string out = m_work.file("-out put.mpg");
    EXPECT_EQ(ConvertToDvdMpeg(L"in.avi", CStringW::FromUtf8(out), 3000000, 128000, 0), kDvdMpegDone);
    EXPECT_EQ(RecordedArgs(),
              (std::vector<std::string>{"-y", "-i", "file:in.avi", "-b", "3000000", "-ab", "128000", "-ar",
                                        "22050", "-target", "pal-dvd", "file:" + out}));
    EXPECT_TRUE(m_tmp.Names().empty());
}

TEST_F(FakeFfmpeg, ASuccessfulRunThatWroteNothingIsAFailure) {
    Recording(false);
    ScopedCaptureLog capture;
    EXPECT_EQ(ConvertToDvdMpeg(L"in.avi", CStringW::FromUtf8(m_work.file("out.mpg")), 1, 1, 1),
              kDvdMpegFailed);
    EXPECT_TRUE(Started());
    ASSERT_EQ(ErrorTexts(capture.log).size(), 1u);
    EXPECT_NE(ErrorTexts(capture.log)[0].find("wrote no file"), std::string::npos);
}

TEST_F(FakeFfmpeg, AFailedRunLogsItsLastErrorLinesAndLeavesNoFile) {
    std::string body;
    for (int i = 1; i <= 12; ++i)
        body += "echo 'line " + std::to_string(i) + "' >&2\n";
    WriteScript(m_bin.file("ffmpeg"), body + "exit 1\n");
    ScopedCaptureLog capture;
    EXPECT_EQ(RunProcess({L"ffmpeg", L"-i", L"x"}), kDvdMpegFailed);
    std::vector<std::string> expected = {"ffmpeg failed with exit code 1"};
    for (int i = 5; i <= 12; ++i)
        expected.push_back("ffmpeg: line " + std::to_string(i));
    EXPECT_EQ(ErrorTexts(capture.log), expected);
    for (const LogEntry& e : capture.log.entries())
        EXPECT_EQ(e.file, ".\\Orvantis.cpp");
    // The error output's file and its private folder are gone.
    EXPECT_TRUE(m_tmp.Names().empty());
}

TEST_F(FakeFfmpeg, QVCreateMpgResultsAndTraces) {
    struct Case {
        const char* name;
        int tv;
        const char* script; // NULL: no ffmpeg in the search path
        int result;
        bool started;
    } cases[] = {
        {"written", 0, "for a; do out=$a; done; : > \"${out#file:}\"\n", 0, true},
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
        if (c.script) WriteScript(m_bin.file("ffmpeg"), ": > '" + m_bin.file("started") + "'\n" + c.script);
        ExportSettings s{};
        s.m_strOutFileName = CStringW::FromUtf8(m_work.file(std::string(c.name) + ".mpg"));
        s.m_nTVSystem = c.tv;
        s.m_nVideoBitrate = 6000000;
        s.m_nAudioBitrate = 192000;
        ScopedCaptureLog capture;
        EXPECT_EQ(QV_CreateMPG(L"in.avi", &s), c.result);
        EXPECT_EQ(access(m_bin.file("started").c_str(), F_OK) == 0, c.started);
        const auto entries = capture.log.entries();
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries.front().text, L"QV_CreateMPG Beg");
        EXPECT_EQ(entries.back().text, L"QV_CreateMPG End");
        // Everything between the traces: the command line at level 0, failures at level 2.
        if (c.started) {
            EXPECT_EQ(entries[1].text.rfind(L"ffmpeg -y -i \"in.avi\" -b 6000000 -ab 192000", 0), 0u);
        }
        EXPECT_EQ(ErrorEntries(capture.log).empty(), c.result == 0 || c.result == 2);
        EXPECT_TRUE(m_tmp.Names().empty());
    }
}

TEST_F(FakeFfmpeg, NoRecordIsRefusedWithNothingStarted) {
    Recording(true);
    ScopedCaptureLog capture;
    EXPECT_EQ(QV_CreateMPG(L"in.avi", nullptr), kDvdMpegBadTvSystem);
    EXPECT_FALSE(Started());
    EXPECT_EQ(capture.log.entries().size(), 2u);
}

} // namespace
