#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VideoEncoder/h263_block.h"
#include "VideoEncoder/h263_picture.h"
#include "support/tag_bits.h"

namespace {
std::string hex(const TAG& t) {
    std::string s;
    char b[4];
    for (U32 i = 0; i < t.len; ++i) {
        std::snprintf(b, sizeof b, "%02X ", t.data[i]);
        s += b;
    }
    return s;
}
} // namespace

TEST(H263Header, WorkedExamples) {
    OwnedTag inter;
    writeHeader(&inter, 320, 240, 5, 16, 1);
    EXPECT_EQ(inter.bitCount(), 42u);
    EXPECT_EQ(inter.bits(), "00000000"
                            "00000000"
                            "10000000"
                            "00101010"
                            "10111000"
                            "00");
    EXPECT_EQ(hex(inter), "00 00 80 2A B8 00 ");

    OwnedTag intra;
    writeHeader(&intra, 160, 128, 0, 31, 0);
    EXPECT_EQ(intra.bitCount(), 58u);
    EXPECT_EQ(intra.bits().substr(0, 56), "00000000"
                                          "00000000"
                                          "10000000"
                                          "00000000"
                                          "01010000"
                                          "01000000"
                                          "00011111");
    EXPECT_EQ(intra.bits().substr(56), "10");
}

TEST(H263Header, SizeCodesAndFields) {
    struct Case {
        int w, h, code, fieldBits;
    } cases[] = {{352, 288, 2, 0}, {176, 144, 3, 0}, {128, 96, 4, 0},  {320, 240, 5, 0},
                 {160, 120, 6, 0}, {160, 128, 0, 8}, {240, 240, 0, 8}, {400, 304, 1, 16},
                 {256, 64, 1, 16}, {16, 16, 0, 8},   {64, 256, 1, 16}};
    for (const Case& c : cases) {
        OwnedTag t;
        writeHeader(&t, c.w, c.h, 0, 1, 0);
        std::string bits = t.bits();
        ASSERT_EQ(bits.size(), size_t(42 + 2 * c.fieldBits)) << c.w << "x" << c.h;
        EXPECT_EQ(std::stoi(bits.substr(30, 3), nullptr, 2), c.code) << c.w << "x" << c.h;
        if (c.fieldBits) {
            EXPECT_EQ(std::stoi(bits.substr(33, c.fieldBits), nullptr, 2), c.w);
            EXPECT_EQ(std::stoi(bits.substr(33 + c.fieldBits, c.fieldBits), nullptr, 2), c.h);
        }
    }
}

TEST(H263Header, TemporalReferenceWraps) {
    struct Case {
        unsigned frame;
        int tr;
    } cases[] = {{0, 0}, {1, 2}, {127, 254}, {128, 0}, {129, 2}, {0xFFFFFFFFu, 254}};
    for (const Case& c : cases) {
        OwnedTag t;
        writeHeader(&t, 320, 240, c.frame, 1, 1);
        EXPECT_EQ(std::stoi(t.bits().substr(22, 8), nullptr, 2), c.tr) << c.frame;
    }
}

TEST(H263Picture, QuantiserFromQuality) {
    struct Case {
        int quality, q;
    } cases[] = {{100, 1}, {97, 2},  {75, 9},   {50, 16},     {4, 30},         {3, 31},
                 {0, 31},  {150, 1}, {-10, 31}, {1 << 30, 1}, {-(1 << 30), 31}};
    for (const Case& c : cases)
        EXPECT_EQ(h263_quantizer(c.quality), c.q) << c.quality;
}

TEST(H263Picture, ColourConversionValuesAndFlip) {
    struct Case {
        uint8_t b, g, r;
        int y, u, v;
    } cases[] = {{255, 255, 255, 254, 128, 128},
                 {0, 0, 0, 0, 128, 128},
                 {0, 0, 255, 75, 85, 255},
                 {255, 0, 0, 28, 255, 108},
                 {0, 255, 0, 149, 44, 21}};
    for (const Case& c : cases) {
        uint8_t px[4] = {c.b, c.g, c.r, 77};
        YUV out{};
        rgb2yuv(&out, px, 1, 1, 1, 1);
        EXPECT_EQ(out.y, c.y);
        EXPECT_EQ(out.u, c.u);
        EXPECT_EQ(out.v, c.v);
    }
    // Three rows, bottom first, into a picture of stride 4: only 2 x 3 elements are written.
    uint8_t frame[3 * 2 * 4] = {};
    frame[0] = 255;         // bottom row, blue
    frame[2 * 4 + 2] = 255; // middle row, red
    std::vector<YUV> pic(12, YUV{1, 2, 3});
    rgb2yuv(pic.data(), frame, 4, 2, 2, 3);
    EXPECT_EQ(pic[2 * 4].y, 28); // the bottom row lands in row 2
    EXPECT_EQ(pic[1 * 4].y, 75); // the middle row stays in row 1
    EXPECT_EQ(pic[0].y, 0);
    EXPECT_EQ(pic[2].y, 1); // beyond the width: untouched
    EXPECT_EQ(pic[11].v, 3);
}

TEST(H263Picture, RegionsBlocksAndDifferences) {
    const int linex = 32;
    std::vector<YUV> a(size_t(linex) * 32), b;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            a[y * linex + x] =
                YUV{uint8_t(x * 7 + y), uint8_t(100 + (x % 2) + 2 * (y % 2)), uint8_t(50 + x + y)};
    block_t m;
    getregion(&m, a.data(), 1, 1, linex);
    EXPECT_EQ(m.y1[0], 16 * 7 + 16);
    EXPECT_EQ(m.y2[0], 24 * 7 + 16);
    EXPECT_EQ(m.y3[8 * 1 + 2], 18 * 7 + 25);
    EXPECT_EQ(m.u[0], (100 + 101 + 102 + 103) / 4); // 101.5 truncated
    EXPECT_EQ(m.v[8 * 3 + 4], (4 * 50 + (24 + 25 + 24 + 25) + (22 + 22 + 23 + 23)) / 4);
    // Luma matches; each 2 x 2 group differs from its chroma mean by 1+0+1+2 in u and 1+0+0+1 in v.
    EXPECT_EQ(compareregions(linex, &m, a.data(), 1, 1), (64 * 4 + 64 * 2) / 4);

    // Written back and taken out again, a block keeps its chroma.
    b.assign(a.size(), YUV{0, 0, 0});
    copyblock(linex, b.data(), &m, 0, 1);
    block_t again;
    getregion(&again, b.data(), 0, 1, linex);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(again.u[i], m.u[i]);
        EXPECT_EQ(again.y4[i], m.y4[i]);
    }
    EXPECT_EQ(b[0].y, 0); // macroblock (0, 0) untouched

    // The skip difference: sumY + sumC / 4 over the macroblock.
    std::vector<YUV> c = a;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            YUV& e = c[(16 + i) * linex + j];
            e.y += 2;
            e.u += 1;
            e.v -= 2;
        }
    EXPECT_EQ(compare_pic_oldpic(linex, a.data(), c.data(), 0, 1), 256 * 2 + 256 * 3 / 4);
    EXPECT_EQ(compare_pic_oldpic(linex, a.data(), c.data(), 1, 1), 0);
    copyregion(linex, c.data(), a.data(), 0, 1);
    EXPECT_EQ(compare_pic_oldpic(linex, a.data(), c.data(), 0, 1), 0);

    block_t d = m;
    yuvdiff(&d, &m);
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(blockof(&d, k)[i], 0);
}
