// The text log file: the banner once per process across files, CR LF lines, the time stamp,
// and a message written as it is, percent signs included.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "GenericDShow/CommonUtils/TextLog.h"
#include "support/temp_folder.h"

namespace {

const std::string kBanner = "\r\nLOG_BEGIN: ---------------------------------------\r\n";

// The banner rules need a process that has written no line yet: run in a fresh process of
// their own, they report what differs through the exit code.
int BannerRules() {
    TempFolder dir;
    const std::string a = dir.file("a.log"), b = dir.file("b.log");
    int failures = 0;
    auto expect = [&](bool ok) { failures += ok ? 0 : 1; };
    // A file that cannot be opened leaves the banner to the next line that is written.
    expect(!Dsh::WriteTextLog(dir.file("no-such-folder/x.log").c_str(), FALSE, L"lost"));
    expect(Dsh::WriteTextLog(a.c_str(), FALSE, L"first %i", 1));
    expect(Dsh::WriteTextLog(b.c_str(), FALSE, L"second"));
    expect(Dsh::WriteTextLog(a.c_str(), FALSE, L"third"));
    expect(ReadWholeFile(a) == kBanner + "first 1\r\nthird\r\n");
    expect(ReadWholeFile(b) == "second\r\n");
    return failures;
}

} // namespace

TEST(WriteTextLog, TheBannerComesOncePerProcessBeforeItsFirstLineInWhicheverFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(BannerRules()), testing::ExitedWithCode(0), "");
}

TEST(WriteTextLog, AMessageIsWrittenAsItIsPercentSignsIncluded) {
    TempFolder dir;
    const std::string log = dir.file("percent.log");
    ASSERT_TRUE(Dsh::WriteTextLog(log.c_str(), FALSE, L"%ls", L"100% of %s and %n %%"));
    ASSERT_TRUE(Dsh::WriteTextLog(log.c_str(), FALSE, L"file %ls at %i%%", L"D:\\50%\\clip.avi", 7));
    std::string text = ReadWholeFile(log);
    if (text.rfind(kBanner, 0) == 0) text = text.substr(kBanner.size()); // another test may have had it
    EXPECT_EQ(text, "100% of %s and %n %%\r\nfile D:\\50%\\clip.avi at 7%\r\n");
}

TEST(WriteTextLog, WithTimeTheLocalTimeAndABlankComeFirst) {
    TempFolder dir;
    const std::string log = dir.file("time.log");
    ASSERT_TRUE(Dsh::WriteTextLog(log.c_str(), TRUE, L"stamped"));
    ASSERT_TRUE(Dsh::WriteTextLog(log.c_str(), FALSE, L"plain"));
    std::string text = ReadWholeFile(log);
    if (text.rfind(kBanner, 0) == 0) text = text.substr(kBanner.size());
    // "YYYY/MM/DD hh:mm:ss stamped\r\nplain\r\n"
    const std::string shape = "dddd/dd/dd dd:dd:dd ";
    ASSERT_EQ(text.size(), shape.size() + std::string("stamped\r\nplain\r\n").size()) << text;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
        else
            EXPECT_EQ(text[i], shape[i]) << text;
    }
    EXPECT_EQ(text.substr(shape.size()), "stamped\r\nplain\r\n");
}

TEST(WriteTextLog, WideCharactersAreWrittenAsUtf8) {
    TempFolder dir;
    const std::string log = dir.file("wide.log");
    ASSERT_TRUE(Dsh::WriteTextLog(log.c_str(), FALSE, L"caf\u00e9 %ls", L"\u65e5"));
    const std::string text = ReadWholeFile(log);
    EXPECT_EQ(text.substr(text.size() - 11), "caf\xc3\xa9 \xe6\x97\xa5\r\n");
}

TEST(WriteTextLog, PercentSIsWideTextAndCapitalSNarrowAsOnWindows) {
    TempFolder dir;
    const std::string log = dir.file("conversions.log");
    ASSERT_TRUE(Dsh::WriteTextLog(log.c_str(), FALSE, L"%s from %S, %hs", L"wide", "narrow", "short"));
    const std::string text = ReadWholeFile(log);
    const std::string line = "wide from narrow, short\r\n";
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
}
