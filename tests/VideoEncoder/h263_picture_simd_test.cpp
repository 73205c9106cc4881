#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "VideoEncoder/h263_picture.h"
#include "VideoEncoder/h263_picture_simd.h"

TEST(H263PictureSimd, SameResultsAsThePlainForms) {
    if (!h263_simd::available()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(101);
    const int linex = 48, height = 32;
    for (int n = 0; n < 300; ++n) {
        std::vector<YUV> a(size_t(linex) * height), b(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = YUV{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
            // b near a, or anything
            b[i] = n % 2 ? YUV{uint8_t(a[i].y + rng() % 5), uint8_t(a[i].u - rng() % 3), a[i].v}
                         : YUV{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        }
        int bx = int(rng() % 3), by = int(rng() % 2);
        block_t plain, simd;
        h263_plain::getregion(&plain, a.data(), bx, by, linex);
        h263_simd::getregion(&simd, a.data(), bx, by, linex);
        ASSERT_EQ(std::memcmp(&plain, &simd, sizeof plain), 0);
        ASSERT_EQ(h263_simd::compare_pic_oldpic(linex, a.data(), b.data(), bx, by),
                  h263_plain::compare_pic_oldpic(linex, a.data(), b.data(), bx, by));
        // Blocks with entries beyond 0..255 too: differences of ints, stores of the low 8 bits.
        block_t blk;
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 64; ++i)
                blockof(&blk, k)[i] = n % 3 ? int(rng() % 256) : int(rng() % 2000) - 1000;
        ASSERT_EQ(h263_simd::compareregions(linex, &blk, b.data(), bx, by),
                  h263_plain::compareregions(linex, &blk, b.data(), bx, by));
        std::vector<YUV> c = a;
        h263_plain::copyblock(linex, a.data(), &blk, bx, by);
        h263_simd::copyblock(linex, c.data(), &blk, bx, by);
        ASSERT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(YUV)), 0);
    }
}

TEST(H263PictureSimd, ColourConversionAsThePlainForm) {
    if (!h263_simd::available()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(7);
    for (int width : {1, 15, 16, 17, 33, 320}) {
        const int height = 3;
        std::vector<uint8_t> frame(size_t(width) * height * 4);
        for (uint8_t& b : frame)
            b = uint8_t(rng());
        frame[0] = frame[1] = frame[2] = 255; // white and black at the extremes
        frame[4] = frame[5] = frame[6] = 0;
        std::vector<YUV> plain(size_t(width) * height + 8, YUV{1, 2, 3}), simd = plain;
        h263_plain::rgb2yuv(plain.data(), frame.data(), width, width, width, height);
        rgb2yuv(simd.data(), frame.data(), width, width, width, height);
        ASSERT_EQ(std::memcmp(plain.data(), simd.data(), plain.size() * sizeof(YUV)), 0) << width;
    }
    // Every mix of the channels' extremes, where the sums come nearest 0 and 65535.
    const uint8_t ends[] = {0, 1, 127, 128, 254, 255};
    std::vector<uint8_t> frame;
    for (uint8_t b : ends)
        for (uint8_t g : ends)
            for (uint8_t r : ends)
                frame.insert(frame.end(), {b, g, r, uint8_t(r ^ g)});
    const int width = int(frame.size() / 4);
    std::vector<YUV> plain(size_t(width), YUV{1, 2, 3}), simd = plain;
    h263_plain::rgb2yuv(plain.data(), frame.data(), width, width, width, 1);
    rgb2yuv(simd.data(), frame.data(), width, width, width, 1);
    EXPECT_EQ(std::memcmp(plain.data(), simd.data(), plain.size() * sizeof(YUV)), 0);
}
