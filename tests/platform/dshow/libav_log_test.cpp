// libav's messages reach the platform's log, at the level that matches theirs, and never
// standard error on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/capture_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// A libav object as libav's log sees one: a context whose first member is its class.
AVClass CodecClass() {
    // The braces zero every field, so the callbacks not set below are null.
    AVClass c{};
    c.class_name = "wmv2";
    c.item_name = av_default_item_name;
    c.version = LIBAVUTIL_VERSION_INT;
    return c;
}
const AVClass kCodecClass = CodecClass();
struct FakeCodec {
    // Must stay the first member: av_log reads the start of the object as a pointer to its
    // AVClass.
    const AVClass* avClass = &kCodecClass;
};

struct Entry {
    int level;
    std::string text;
};

struct MessageCase {
    const char* name;
    // libav's levels grow with detail, so a smaller number is a more severe message; the entries
    // below use the platform's own numbers, 0 for a trace and 2 for an error.
    int avLevel;
    bool fromCodec; // written by a libav object, which names itself first
    std::vector<std::string> pieces;
    std::vector<Entry> entries;
};
// gtest finds this by its name and prints the case's name in place of the raw bytes of the struct.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class LibavLog : public testing::TestWithParam<MessageCase> {};

TEST_P(LibavLog, MessagesGoToThePlatformLogAtTheirLevel) {
    const MessageCase& c = GetParam();
    ScopedPlatformLog capture;
    FakeCodec codec;
    testing::internal::CaptureStderr();
    // Each piece is a call of its own, so a line without its newline has to be kept until the rest
    // arrives. The "%s" keeps a percent sign in a message from being read as a format.
    for (const std::string& piece : c.pieces)
        av_log(c.fromCodec ? &codec : nullptr, c.avLevel, "%s", piece.c_str());
    // Also ends the capture, so it comes before any assertion that could leave the test early.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");

    const std::vector<LogEntry> got = capture.log.entries();
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(got.size(), c.entries.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const std::string text(got[i].text.begin(), got[i].text.end());
        EXPECT_EQ(got[i].level, c.entries[i].level) << text;
        if (c.fromCodec) {
            // The object's address differs from run to run, so only the start of the prefix is
            // compared. The text is then taken from behind the first "] ": "[wmv2 @ 0x...] Invalid
            // data found" leaves "Invalid data found".
            EXPECT_EQ(text.rfind("[wmv2 @ 0x", 0), 0u) << text;
            EXPECT_EQ(text.substr(text.find("] ") + 2), c.entries[i].text);
        } else {
            EXPECT_EQ(text, c.entries[i].text);
        }
        // Each entry must also carry a source line number.
        EXPECT_GT(got[i].line, 0);
    }
}

// The expected texts have no newline, since it ends an entry and is not part of it. An empty list,
// as in the verbose case, means that nothing may be logged.
INSTANTIATE_TEST_SUITE_P(
    Messages, LibavLog,
    testing::Values(
        MessageCase{"ACodecWarningIsATrace",
                    AV_LOG_WARNING,
                    true,
                    {"warning, clipping 1 dct coefficients to -255..255\n"},
                    {{0, "warning, clipping 1 dct coefficients to -255..255"}}},
        MessageCase{"InformationIsATrace",
                    AV_LOG_INFO,
                    false,
                    {"using cpu capabilities\n"},
                    {{0, "using cpu capabilities"}}},
        MessageCase{
            "AnErrorIsAnError", AV_LOG_ERROR, true, {"Invalid data found\n"}, {{2, "Invalid data found"}}},
        MessageCase{"AFatalErrorIsAnError", AV_LOG_FATAL, false, {"out of memory\n"}, {{2, "out of memory"}}},
        MessageCase{"DetailBeyondLibavsLevelGoesNowhere", AV_LOG_VERBOSE, true, {"frame 1\n"}, {}},
        MessageCase{"ALineWrittenInPiecesIsOneEntry",
                    AV_LOG_WARNING,
                    true,
                    {"first part, ", "second part\n"},
                    {{0, "first part, second part"}}},
        MessageCase{"TwoLinesAreTwoEntries", AV_LOG_ERROR, false, {"one\ntwo\n"}, {{2, "one"}, {2, "two"}}}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

} // namespace
