/*
 * Checks the bytes that the SWF header and definition tag builders produce, in memory and without
 * a file. A builder fills a tag buffer, and its used bytes are copied out and compared with
 * literal ones. The last test covers the format check, which refuses sides out of range and, for
 * movies with sound, rates that cannot be divided.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Filters/SwfMovieHeader.h"
#include "SWFMux/SwfTagChunk.h"

namespace {
std::vector<uint8_t> bytes(const TAG& t) {
    return std::vector<uint8_t>(t.data, t.data + t.len);
}

std::vector<uint8_t> headerFields(int w, int h, int fps) {
    SwfTagBuffer b(64);
    SwfMovieFormat f;
    f.nWidth = w;
    f.nHeight = h;
    f.nFps = fps;
    BuildSwfHeaderFields(&b.tag, f);
    return bytes(b.tag);
}
} // namespace

// For 320x240 the sides are 6400 and 4800 twips, 13 bits each plus a sign bit, hence 14. The
// rectangle takes 5 + 4 * 14 = 61 bits, padded to 8 bytes; the rate 10 << 8 follows low byte first
// as 00 0A.
TEST(SwfMovieHeader, RectInTwipsThenFrameRateAndCount) {
    struct Case {
        int w, h, fps;
        std::vector<uint8_t> expected;
    } cases[] = {
        // Nbits 14: 0, 6400, 0, 4800.
        {320, 240, 10, {0x70, 0x00, 0x0C, 0x80, 0x00, 0x00, 0x96, 0x00, 0x00, 0x0A, 0xFF, 0xFF}},
        // Xmax 6420 in 14 bits.
        {321, 240, 10, {0x70, 0x00, 0x0C, 0x8A, 0x00, 0x00, 0x96, 0x00, 0x00, 0x0A, 0xFF, 0xFF}},
        // Nothing to count: Nbits 0 and a single byte.
        {0, 0, 10, {0x00, 0x00, 0x0A, 0xFF, 0xFF}},
        // Only the low 16 bits of fps << 8 are kept.
        {0, 0, 256, {0x00, 0x00, 0x00, 0xFF, 0xFF}},
        {0, 0, 25, {0x00, 0x00, 0x19, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerFields(c.w, c.h, c.fps), c.expected) << c.w << "x" << c.h;
}

TEST(SwfMovieHeader, DefinitionTagBodies) {
    SwfTagBuffer b(64);
    BuildSetBackgroundColor(&b.tag, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(b.tag.id, ST_SETBACKGROUNDCOLOR);
    EXPECT_EQ(bytes(b.tag), (std::vector<uint8_t>{0x11, 0x22, 0x33}));

    struct Size {
        int w, h;
        uint16_t pw, ph;
    } sizes[] = {{320, 240, 320, 240}, {321, 241, 336, 256}, {0, 0, 0, 0}, {1, 17, 16, 32}};
    // Sides are rounded up to multiples of 16, 321 to 336 and 17 to 32, while 0 stays 0. The
    // buffer is reused, so a builder must start its tag afresh or the previous body would still be
    // in front.
    for (const Size& s : sizes) {
        BuildDefineVideoStream(&b.tag, s.w, s.h);
        EXPECT_EQ(b.tag.id, ST_DEFINEVIDEOSTREAM);
        EXPECT_EQ(bytes(b.tag),
                  (std::vector<uint8_t>{0x63, 0x00, 0xFF, 0xFF, uint8_t(s.pw), uint8_t(s.pw >> 8),
                                        uint8_t(s.ph), uint8_t(s.ph >> 8), 0x00, 0x02}))
            << s.w << "x" << s.h;
    }
}

// The rate code sits above the two lowest bits of the first byte, and the lowest is stereo: code 3
// gives 3 << 2 | 2 | 1 = 0x0F, or 0x0E for mono. The last two bytes hold rate / fps, low byte
// first: 4410 is 0x113A, so 3A 11, and 200000 is 0x30D40, which leaves 40 0D.
TEST(SwfMovieHeader, SoundStreamHeadByRate) {
    struct Case {
        int rate, fps;
        bool stereo;
        std::vector<uint8_t> expected;
    } cases[] = {
        {44100, 10, true, {0x0F, 0x2F, 0x3A, 0x11}}, // 4410 samples per frame
        {44100, 10, false, {0x0E, 0x2E, 0x3A, 0x11}},
        {22050, 25, true, {0x0B, 0x2B, 0x72, 0x03}}, // 882
        {11025, 1, true, {0x07, 0x27, 0x11, 0x2B}},
        {48000, 10, true, {0x07, 0x27, 0xC0, 0x12}}, // no code for 48 kHz: 1
        {200000, 1, true, {0x07, 0x27, 0x40, 0x0D}}, // 200000 kept to 16 bits
    };
    SwfTagBuffer b(64);
    for (const Case& c : cases) {
        BuildSoundStreamHead(&b.tag, c.rate, c.fps, c.stereo);
        EXPECT_EQ(b.tag.id, ST_SOUNDSTREAMHEAD);
        EXPECT_EQ(bytes(b.tag), c.expected) << c.rate;
    }
    EXPECT_EQ(SwfSoundRateCode(11025), 1);
    EXPECT_EQ(SwfSoundRateCode(22050), 2);
    EXPECT_EQ(SwfSoundRateCode(44100), 3);
    EXPECT_EQ(SwfSoundRateCode(48000), 1);
}

TEST(SwfMovieHeader, FormatsThatCannotBeWrittenAreRefused) {
    // Frame rate and sample rate matter when there is sound; the limits on the sides hold either
    // way, and kSwfMaxFrameSide itself is still accepted.
    auto check = [](int w, int h, int fps, bool audio, int rate) {
        SwfMovieFormat f;
        f.nWidth = w;
        f.nHeight = h;
        f.nFps = fps;
        f.bAudio = audio;
        f.nSampleRate = rate;
        return CheckSwfMovieFormat(f);
    };
    EXPECT_EQ(check(320, 240, 10, true, 44100), S_OK);
    EXPECT_EQ(check(320, 240, 0, true, 44100), E_INVALIDARG); // rate / fps in the sound header
    EXPECT_EQ(check(320, 240, -1, true, 44100), E_INVALIDARG);
    EXPECT_EQ(check(320, 240, 10, true, 0), E_INVALIDARG);
    EXPECT_EQ(check(320, 240, 0, false, 0), S_OK); // no sound header, nothing divides
    EXPECT_EQ(check(-1, 240, 10, false, 0), E_INVALIDARG);
    EXPECT_EQ(check(320, kSwfMaxFrameSide + 1, 10, false, 0), E_INVALIDARG);
    EXPECT_EQ(check(kSwfMaxFrameSide, kSwfMaxFrameSide, 10, false, 0), S_OK);
}
