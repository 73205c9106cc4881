#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VideoEncoder/h263_coder.h"
#include "support/moving_pattern.h"

namespace {
std::vector<uint8_t> picture(const H263Coder& c) {
    return std::vector<uint8_t>(c.data(), c.data() + c.size());
}

std::string bits(const std::vector<uint8_t>& bytes, size_t from, size_t n) {
    std::string s;
    for (size_t i = from; i < from + n; ++i)
        s += (bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return s;
}
} // namespace

TEST(H263Coder, KeyFrameIntervals) {
    struct Case {
        int interval;
        std::string keys; // one character per picture
    } cases[] = {{1, "KKKKKKK"}, {3, "K..K..K"}, {0, "K......"}, {-5, "K......"}, {2, "K.K.K.K"}};
    std::vector<uint8_t> frame = movingPattern(32, 32, 0);
    for (const Case& c : cases) {
        H263Coder coder(32, 32, 50, c.interval);
        std::string keys;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            bool key = coder.Encode(frame.data(), frame.size());
            keys += key ? 'K' : '.';
            // The picture type of the header agrees: 0 intra, 1 inter.
            EXPECT_EQ(bits(picture(coder), 49, 2), key ? "00" : "01");
        }
        EXPECT_EQ(keys, c.keys) << c.interval;
        EXPECT_EQ(coder.frames(), unsigned(c.keys.size()));
    }
}

TEST(H263Coder, GeometryOfFramesThatAreNotMultiplesOf16) {
    struct Case {
        int w, h, linex, ph;
        std::string size; // the header's size code and fields
    } cases[] = {{320, 240, 320, 240, "101"},
                 {310, 230, 320, 240, "101"},
                 {160, 120, 160, 128,
                  "000"
                  "10100000"
                  "10000000"},
                 {400, 300, 400, 304,
                  "001"
                  "0000000110010000"
                  "0000000100110000"},
                 {256, 64, 256, 64,
                  "001"
                  "0000000100000000"
                  "0000000001000000"},
                 {16, 16, 16, 16,
                  "000"
                  "00010000"
                  "00010000"}};
    for (const Case& c : cases) {
        H263Coder coder(c.w, c.h, 75, 0);
        EXPECT_EQ(coder.linex(), c.linex);
        EXPECT_EQ(coder.paddedHeight(), c.ph);
        EXPECT_EQ(coder.frameCopySize(), size_t(c.linex) * c.ph * 4 + 4096);
        std::vector<uint8_t> frame = movingPattern(c.w, c.h, 3);
        coder.Encode(frame.data(), frame.size());
        EXPECT_EQ(bits(picture(coder), 30, c.size.size()), c.size) << c.w << "x" << c.h;
        // The margins right of and below the frame are white (255) in the picture the decoder shows,
        // up to the ringing of the frame's edge.
        const YUV* r = coder.reconstruction();
        double sum = 0;
        int n = 0;
        for (int y = 0; y < c.ph; ++y)
            for (int x = 0; x < c.linex; ++x)
                if (x >= c.w || y >= c.h) {
                    ASSERT_GE(r[y * c.linex + x].y, 200) << x << "," << y;
                    sum += r[y * c.linex + x].y;
                    ++n;
                }
        if (n) {
            EXPECT_GT(sum / n, 250.0) << c.w << "x" << c.h;
        }
    }
}

TEST(H263Coder, RepeatedKeyFrameGivesAllSkippedInterPicture) {
    H263Coder coder(320, 240, 50, 0);
    std::vector<uint8_t> frame = movingPattern(320, 240, 7);
    EXPECT_TRUE(coder.Encode(frame.data(), frame.size()));
    std::vector<uint8_t> key = picture(coder);
    EXPECT_FALSE(coder.Encode(frame.data(), frame.size()));
    std::vector<uint8_t> repeat = picture(coder);
    ASSERT_EQ(repeat.size(), 43u); // 42 header bits and 300 macroblocks of COD 1
    // Start code, version, temporal reference 2, size 5, inter, deblocking, quantiser 16, no extra.
    EXPECT_EQ(bits(repeat, 0, 42), "0000000000000000"
                                   "1"
                                   "00000"
                                   "00000010"
                                   "101"
                                   "01"
                                   "1"
                                   "10000"
                                   "0");
    EXPECT_EQ(bits(repeat, 42, 300), std::string(300, '1'));
    EXPECT_EQ(repeat.back(), 0xFC); // 6 bits of the last byte used, the rest 0
    // The next repeat is all skipped too: the reference did not change.
    EXPECT_FALSE(coder.Encode(frame.data(), frame.size()));
    EXPECT_EQ(picture(coder).size(), 43u);
    EXPECT_GT(key.size(), 43u);
}

TEST(H263Coder, ShortFrameKeepsTheRestOfThePreviousFrame) {
    const int w = 48, h = 32;
    std::vector<uint8_t> a = movingPattern(w, h, 0), b = movingPattern(w, h, 9);
    size_t half = a.size() / 2;
    std::vector<uint8_t> mixed(b.begin(), b.begin() + long(half));
    mixed.insert(mixed.end(), a.begin() + long(half), a.end());

    H263Coder shortFed(w, h, 60, 0), fullFed(w, h, 60, 0);
    shortFed.Encode(a.data(), a.size());
    fullFed.Encode(a.data(), a.size());
    shortFed.Encode(b.data(), half);
    fullFed.Encode(mixed.data(), mixed.size());
    EXPECT_EQ(picture(shortFed), picture(fullFed));
    // A frame longer than the frame copy is read only as far as the copy goes.
    std::vector<uint8_t> longer(shortFed.frameCopySize() + 1000, 0x40);
    shortFed.Encode(longer.data(), longer.size());
    shortFed.Encode(nullptr, 100); // no data: the copy stays, a picture is still made
    EXPECT_GT(shortFed.size(), 0u);
}

TEST(H263Coder, TwoCodersShareNothing) {
    // Interleaved, each coder gives the pictures it gives alone, whatever the other's quantiser.
    H263Coder a(64, 48, 100, 4), b(64, 48, 0, 3), aloneA(64, 48, 100, 4), aloneB(64, 48, 0, 3);
    for (int t = 0; t < 8; ++t) {
        std::vector<uint8_t> f = movingPattern(64, 48, t), g = movingPattern(64, 48, 20 - t);
        a.Encode(f.data(), f.size());
        b.Encode(g.data(), g.size());
        aloneA.Encode(f.data(), f.size());
        EXPECT_EQ(picture(a), picture(aloneA)) << t;
        aloneB.Encode(g.data(), g.size());
        EXPECT_EQ(picture(b), picture(aloneB)) << t;
    }
}

TEST(H263Coder, BuffersStayWhereTheyAre) {
    H263Coder coder(320, 240, 50, 10);
    std::vector<uint8_t> f = movingPattern(320, 240, 0);
    coder.Encode(f.data(), f.size());
    const unsigned char* data = coder.data();
    const YUV* reference = coder.reconstruction();
    for (int t = 1; t < 6; ++t) {
        fillMovingPattern(f.data(), 320, 240, t);
        coder.Encode(f.data(), f.size());
    }
    EXPECT_EQ(coder.data(), data);
    // The two pictures trade places each frame: after an even number of frames the same one leads.
    coder.Encode(f.data(), f.size());
    EXPECT_EQ(coder.reconstruction(), reference);
}

TEST(H263Coder, RefusesSizesItCannotCode) {
    for (auto [w, h] : {std::pair{0, 16}, {16, 0}, {-5, 16}, {16, -1}, {65521, 16}, {16, 70000}})
        EXPECT_THROW(H263Coder(w, h, 50, 1), std::invalid_argument) << w << "x" << h;
    EXPECT_NO_THROW(H263Coder(1, 1, 50, 1));
}

TEST(H263Coder, ThreadedCodingGivesTheSamePictures) {
    struct Case {
        int w, h, quality, keyframe;
    } cases[] = {{320, 240, 50, 7}, {310, 230, 90, 0}, {48, 16, 10, 3}, {16, 64, 75, 1}};
    for (const Case& c : cases) {
        H263Coder one(c.w, c.h, c.quality, c.keyframe);
        std::vector<std::unique_ptr<H263Coder>> many;
        for (int threads : {2, 3, 8})
            many.push_back(std::make_unique<H263Coder>(c.w, c.h, c.quality, c.keyframe, threads));
        for (int t = 0; t < 20; ++t) {
            // Moving frames, repeats (all skipped) and a jump back (mostly intra).
            int at = t < 8 ? t : t < 12 ? 8 : t < 16 ? 40 - t : t;
            std::vector<uint8_t> f = movingPattern(c.w, c.h, at);
            size_t length = t == 13 ? f.size() / 3 : f.size(); // a short frame keeps part of the last
            bool key = one.Encode(f.data(), length);
            for (auto& m : many) {
                ASSERT_EQ(m->Encode(f.data(), length), key);
                ASSERT_EQ(picture(*m), picture(one)) << c.w << "x" << c.h << " frame " << t;
                ASSERT_EQ(std::memcmp(m->reconstruction(), one.reconstruction(),
                                      sizeof(YUV) * size_t(one.linex()) * one.paddedHeight()),
                          0);
            }
        }
    }
}

TEST(H263Coder, TemporalReferenceRunsTwiceThePictureCountModulo256) {
    H263Coder coder(16, 16, 50, 0);
    std::vector<uint8_t> frame = movingPattern(16, 16, 0);
    for (int n = 0; n < 130; ++n) {
        coder.Encode(frame.data(), frame.size());
        if (n == 127 || n == 128 || n == 129) {
            int tr = std::stoi(bits(picture(coder), 22, 8), nullptr, 2);
            EXPECT_EQ(tr, n == 127 ? 254 : n == 128 ? 0 : 2) << n;
        }
    }
}
