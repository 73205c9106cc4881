/*
 * Passes lists of arguments to ParseHostArgs and checks either the options it returns or the error
 * it leaves. A good list gives a filled result in which options not named hold their defaults; a
 * bad one gives an empty result and a message in the string passed in. The last group hands that
 * message on to UsageErrorText, which turns it into the line shown to the user. Each test parses
 * afresh, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_options.h"

// Only -o is given first, so the values that follow are the defaults; the second list then
// overrides them.
TEST(HostOptions, DefaultsAndValues) {
    std::string error;
    auto o = ParseHostArgs({"-o", "out.flv"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->type, "flv");
    EXPECT_EQ(o->width, 320);
    EXPECT_EQ(o->height, 240);
    EXPECT_EQ(o->fps, 25);
    EXPECT_EQ(o->quality, 75);
    EXPECT_EQ(o->keyframe, 25);
    EXPECT_EQ(o->audioRatio, 11);
    EXPECT_EQ(o->audioQuality, 5);
    EXPECT_EQ(o->videoCodec, "XviD MPEG-4 Codec");
    EXPECT_EQ(o->audioCodec, "MPEG Layer-3");

    o = ParseHostArgs({"--type=swf", "--output", "a.swf", "--size", "640x480", "--fps=30", "--duration",
                       "2.5", "--background", "FF8000", "--compress", "--no-audio", "--keyframe", "-5",
                       "--video-codec", "DivX Codec", "--audio-codec=PCM"},
                      &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->type, "swf");
    EXPECT_EQ(o->output, "a.swf");
    EXPECT_EQ(o->width, 640);
    EXPECT_EQ(o->height, 480);
    EXPECT_EQ(o->fps, 30);
    EXPECT_DOUBLE_EQ(o->duration, 2.5);
    // The six digits are read as hexadecimal, red in the highest byte: FF is red, 80 green and 00
    // blue.
    EXPECT_EQ(o->background, 0xFF8000u);
    EXPECT_TRUE(o->compress);
    EXPECT_TRUE(o->noAudio);
    // The "-5" after --keyframe was taken as its value, not as another option, despite the leading
    // minus.
    EXPECT_EQ(o->keyframe, -5);
    EXPECT_EQ(o->videoCodec, "DivX Codec");
    EXPECT_EQ(o->audioCodec, "PCM");
    EXPECT_EQ(ExportTypeOf("gif"), 7);
    EXPECT_EQ(ExportTypeOf("avi"), 1);
    // A name that is no export type gives 0.
    EXPECT_EQ(ExportTypeOf("mov"), 0);
}

// Several background values are six characters long and would pass a plain strtoul call, which
// skips spaces and accepts a sign or "0x". They are refused because each character has to be a hex
// digit. A size of "0x10" reads as width 0 and height 10, which is out of range.
TEST(HostOptions, BadUseIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "no output file: give -o FILE"},
        {{"-o"}, "option -o needs a value"},
        {{"-o", "x", "--size", "320"}, "bad --size '320' (expected WxH, e.g. 320x240)"},
        {{"-o", "x", "--size", "0x10"}, "bad --size '0x10' (expected WxH, e.g. 320x240)"},
        {{"-o", "x", "--quality", "101"}, "bad --quality '101' (0 to 100)"},
        {{"-o", "x", "--audio-quality", "x"}, "bad --audio-quality 'x' (0 to 9)"},
        {{"-o", "x", "--duration", "-1"}, "bad --duration '-1' (seconds, above 0)"},
        {{"-o", "x", "--background", "12345"}, "bad --background '12345' (expected RRGGBB)"},
        {{"-o", "x", "--background", "+FFFFF"}, "bad --background '+FFFFF' (expected RRGGBB)"},
        {{"-o", "x", "--background", "-00001"}, "bad --background '-00001' (expected RRGGBB)"},
        {{"-o", "x", "--background", "0x1234"}, "bad --background '0x1234' (expected RRGGBB)"},
        {{"-o", "x", "--background", " FFFFF"}, "bad --background ' FFFFF' (expected RRGGBB)"},
        {{"-o", "x", "--background", "FFFFFG"}, "bad --background 'FFFFFG' (expected RRGGBB)"},
        {{"-o", "x", "--background", "FFFFFFF"}, "bad --background 'FFFFFFF' (expected RRGGBB)"},
        {{"-o", "x", "--type", "mp4"}, "unknown export type 'mp4'"},
        {{"-o", "x", "--no-audio", "--audio", "a.wav"}, "--no-audio and --audio exclude each other"},
        {{"-o", "x", "extra"}, "unknown option 'extra'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseHostArgs(c.args, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostOptions, ProgressAndBackgroundDigits) {
    std::string error;
    auto o = ParseHostArgs({"-o", "out.flv"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_FALSE(o->progress);
    o = ParseHostArgs({"-o", "out.flv", "--progress", "--background", "0a1B2c"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->progress);
    // Digits in either case are accepted, even mixed within one value.
    EXPECT_EQ(o->background, 0x0A1B2Cu);
}

// A bad command line is told in one line that names the fault and points to --help; the help
// itself is not repeated after it.
struct UsageErrorCase {
    // Becomes the last part of the test's name, so it has to be unique and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<std::string> args;
    std::string line;
};
class HostUsageError : public testing::TestWithParam<UsageErrorCase> {};

TEST_P(HostUsageError, IsOneLineThatPointsToHelp) {
    std::string error;
    // Without a refusal there would be no message to format, so the test stops here.
    ASSERT_FALSE(ParseHostArgs(GetParam().args, &error));
    // The parser's text is kept whole between the program name and "; see --help", with one line
    // end after it.
    EXPECT_EQ(UsageErrorText(error), GetParam().line);
}

const UsageErrorCase kUsageErrors[] = {
    {"UnknownOption", {"-o", "x", "--foo"}, "orvantis-export: unknown option '--foo'; see --help\n"},
    {"MissingValue", {"-o", "x", "--fps"}, "orvantis-export: option --fps needs a value; see --help\n"},
    {"BadValue", {"-o", "x", "--fps", "0"}, "orvantis-export: bad --fps '0' (1 to 1000); see --help\n"},
    {"NoOutput", {}, "orvantis-export: no output file: give -o FILE; see --help\n"},
    {"FlagWithValue",
     {"-o", "x", "--compress=1"},
     "orvantis-export: option --compress takes no value; see --help\n"},
};
// The generator names tests by case, so a failure reads
// Cases/HostUsageError.IsOneLineThatPointsToHelp/BadValue and not a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, HostUsageError, testing::ValuesIn(kUsageErrors),
                         [](const auto& info) { return std::string(info.param.name); });
