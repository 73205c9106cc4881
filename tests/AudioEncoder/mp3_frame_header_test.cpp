/*
 * Checks that ParseMp3FrameHeader turns four bytes into version, bitrate, sample rate, channel
 * count and frame length, and refuses bytes that are no usable Layer III header. A table of cases
 * feeds one parameterized test, which compares the fields of accepted rows alone. A separate test
 * covers short and null arguments.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "AudioEncoder/Mp3FrameHeader.h"

namespace {

struct HeaderCase {
    const char* name;
    std::array<uint8_t, 4> bytes;
    bool valid;
    // MPEG 2.5 is written as 25 to stay an integer. The zeros in refused rows are not compared.
    int version, kbps, rate, channels;
    size_t frameBytes;
};

class Mp3FrameHeaderCases : public testing::TestWithParam<HeaderCase> {};

TEST_P(Mp3FrameHeaderCases, ReadsFieldsAndFrameLength) {
    const HeaderCase& c = GetParam();
    Mp3FrameHeader h;
    // A wrong result ends the test before it compares fields that a failed parse may have left
    // unset.
    ASSERT_EQ(ParseMp3FrameHeader(c.bytes.data(), c.bytes.size(), &h), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(h.mpegVersion, c.version);
    EXPECT_EQ(h.bitrateKbps, c.kbps);
    EXPECT_EQ(h.sampleRate, c.rate);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.frameBytes, c.frameBytes);
}

// For MPEG-1 the length is 144000 * kbps / rate, rounded down, plus the padding bit: 128 at 44,100
// Hz gives 417, and 0x92 in place of 0x90 makes it 418. MPEG-2 and 2.5 use 72000, so 64 at 22,050
// Hz gives 208.
INSTANTIATE_TEST_SUITE_P(
    Headers, Mp3FrameHeaderCases,
    testing::Values(HeaderCase{"Mpeg1At128kPadded", {0xFF, 0xFB, 0x92, 0x64}, true, 1, 128, 44100, 2, 418},
                    HeaderCase{"Mpeg1At128k", {0xFF, 0xFB, 0x90, 0x64}, true, 1, 128, 44100, 2, 417},
                    HeaderCase{"Mpeg1At160k", {0xFF, 0xFB, 0xA0, 0x64}, true, 1, 160, 44100, 2, 522},
                    HeaderCase{"Mpeg1At320kMono", {0xFF, 0xFB, 0xE0, 0xC4}, true, 1, 320, 44100, 1, 1044},
                    HeaderCase{"Mpeg1At32kAnd48000Hz", {0xFF, 0xFB, 0x14, 0x44}, true, 1, 32, 48000, 2, 96},
                    HeaderCase{"Mpeg2At22050Hz", {0xFF, 0xF3, 0x80, 0x44}, true, 2, 64, 22050, 2, 208},
                    HeaderCase{"Mpeg25At11025Hz", {0xFF, 0xE3, 0x80, 0x44}, true, 25, 64, 11025, 2, 417},
                    HeaderCase{"LayerII", {0xFF, 0xFD, 0x90, 0x64}, false, 0, 0, 0, 0, 0},
                    HeaderCase{"ReservedVersion", {0xFF, 0xEB, 0x90, 0x64}, false, 0, 0, 0, 0, 0},
                    HeaderCase{"FreeFormat", {0xFF, 0xFB, 0x00, 0x64}, false, 0, 0, 0, 0, 0},
                    HeaderCase{"BadBitrate", {0xFF, 0xFB, 0xF0, 0x64}, false, 0, 0, 0, 0, 0},
                    HeaderCase{"ReservedRate", {0xFF, 0xFB, 0x9C, 0x64}, false, 0, 0, 0, 0, 0},
                    HeaderCase{"NoSync", {0xFE, 0xFB, 0x90, 0x64}, false, 0, 0, 0, 0, 0},
                    HeaderCase{"AllZero", {0x00, 0x00, 0x00, 0x00}, false, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// These bytes parse as a header in the table above, so each refusal here comes from the length or
// the null pointer.
TEST(Mp3FrameHeader, ShortOrMissingInputIsNoHeader) {
    const uint8_t bytes[4] = {0xFF, 0xFB, 0x92, 0x64};
    Mp3FrameHeader h;
    EXPECT_FALSE(ParseMp3FrameHeader(bytes, 3, &h));
    EXPECT_FALSE(ParseMp3FrameHeader(nullptr, 4, &h));
    EXPECT_FALSE(ParseMp3FrameHeader(bytes, 4, nullptr));
}

} // namespace
