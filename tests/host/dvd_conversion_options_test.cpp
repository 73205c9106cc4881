// The sample host's options of the MPEG and DVD conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_options.h"

namespace {

// The defaults are read from an MPEG run, the overrides from a DVD run.
TEST(ConversionOptions, DefaultsGiveAPalDvdAtDvdRates) {
    std::string error;
    auto o = ParseHostArgs({"--type", "mpeg", "-o", "clip.mpg"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->conversion.tv, "pal");
    EXPECT_EQ(o->conversion.videoBitrate, 6000000);
    EXPECT_EQ(o->conversion.audioBitrate, 192000);
    EXPECT_EQ(o->conversion.burnTo, "");

    // The options mix the two spellings, value after "=" and value as the next argument, so both
    // are covered for this group. The new result replaces the one above, so no earlier value can
    // carry over.
    o = ParseHostArgs({"--type=dvd", "--tv", "ntsc", "--video-bitrate=4000000", "--audio-bitrate", "224000",
                       "--burn-to", "disc.iso"},
                      &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->type, "dvd");
    // A DVD run parses without -o, and output then stays empty.
    EXPECT_EQ(o->output, "");
    EXPECT_EQ(o->conversion.tv, "ntsc");
    EXPECT_EQ(o->conversion.videoBitrate, 4000000);
    EXPECT_EQ(o->conversion.audioBitrate, 224000);
    EXPECT_EQ(o->conversion.burnTo, "disc.iso");
    // A DVD without --burn-to goes to a drive.
    EXPECT_TRUE(ParseHostArgs({"--type", "dvd"}, &error)) << error;
}

// Each command line breaks one rule, and the rest of it is valid so that no other complaint comes
// first. That is why the MPEG cases carry "-o x" until the last one, which tests its absence. An
// empty "--burn-to=" is an error, while leaving the option out is not.
TEST(ConversionOptions, BadUseIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--type", "mpeg", "-o", "x", "--tv", "secam"}, "bad --tv 'secam' (pal or ntsc)"},
        {{"--type", "mpeg", "-o", "x", "--tv"}, "option --tv needs a value"},
        {{"--type", "mpeg", "-o", "x", "--video-bitrate", "6M"},
         "bad --video-bitrate '6M' (bits per second, 1000 to 100000000)"},
        {{"--type", "mpeg", "-o", "x", "--audio-bitrate", "-1"},
         "bad --audio-bitrate '-1' (bits per second, 1000 to 100000000)"},
        {{"--type", "mpeg", "-o", "x", "--burn-to", "d.iso"}, "--burn-to is for --type dvd"},
        {{"--type", "dvd", "--burn-to="}, "--burn-to needs a file name"},
        {{"--type", "dvd", "-o", "x.mpg"},
         "--type dvd writes no -o file: give --burn-to FILE for a disc image, or neither to burn a disc"},
        {{"--type", "mpeg"}, "no output file: give -o FILE"},
    };
    // The expected text is printed on failure because the arguments themselves are not.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseHostArgs(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ConversionOptions, UsageListsThem) {
    // The value notation is part of the searched text, so changing "pal|ntsc" in the help fails
    // here as well.
    for (const char* option : {"--tv pal|ntsc", "--video-bitrate N", "--audio-bitrate N", "--burn-to FILE"})
        EXPECT_NE(UsageText().find(option), std::string::npos) << option;
}

} // namespace
