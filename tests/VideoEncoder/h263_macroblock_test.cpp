/*
 * Drives the macroblock coder the way a picture is coded: a prepare call works out the cost in
 * bits and fills a data structure, then the matching write call puts the bits into a tag and the
 * rebuilt pixels into the current picture. The tests hold the two steps to each other, so the cost
 * foretold must equal the bits written. Simple blocks are checked bit by bit, random ones against
 * a separately rebuilt residual. The last test covers the vector predictor and the index by which
 * a vector difference is coded.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "VideoEncoder/h263_block.h"
#include "VideoEncoder/h263_macroblock.h"
#include "VideoEncoder/h263_picture.h"
#include "support/h263_test_blocks.h"
#include "support/tag_bits.h"

namespace {
// A picture of 48 x 32 pixels is 3 x 2 macroblocks, hence six entries in each vector array. The
// current picture starts at 0 and the previous one has a different value per component, so rebuilt
// pixels can be told from untouched ones and from a mixed-up component.
struct Pictures {
    int linex = 48, height = 32, bbx = 3, bby = 2;
    std::vector<YUV> current, previous;
    std::vector<int> mvdx, mvdy;
    Pictures()
        : current(size_t(48) * 32, YUV{0, 0, 0}), previous(size_t(48) * 32, YUV{100, 120, 140}), mvdx(6, 0),
          mvdy(6, 0) {}
};
} // namespace

TEST(H263Macroblock, InterMacroblockWithoutLevelsCostsSixBits) {
    Pictures p;
    block_t fb;
    getregion(&fb, p.previous.data(), 1, 1, p.linex); // the prediction itself: residual 0
    mvdblockdata_t data;
    dctquant_t table;
    int bits = 0;
    prepareMVDBlock(&data, 1, 1, &fb, &bits, 8, p.bbx, p.bby, p.mvdx.data(), p.mvdy.data(), p.previous.data(),
                    p.linex, &table);
    EXPECT_EQ(bits, 6);
    EXPECT_EQ(data.bits, 6);
    // Index 32 stands for a difference of zero: the stored vectors are all 0 and the block matches
    // the previous picture at its own place.
    EXPECT_EQ(data.xindex, 32);
    EXPECT_EQ(data.yindex, 32);
    OwnedTag tag;
    EXPECT_EQ(
        writeMVDBlock(p.linex, &tag, &data, p.mvdx.data(), p.mvdy.data(), p.bbx, p.bby, p.current.data()), 6);
    EXPECT_EQ(tag.bits(), "0"
                          "1"
                          "11"
                          "1"
                          "1");                     // COD, MCBPC, CBPY, MVD x, MVD y
    // Pixels (16, 16) and (31, 31) are the first and last of macroblock (1, 1).
    EXPECT_EQ(p.current[16 * p.linex + 16].y, 100); // the prediction, rebuilt
    EXPECT_EQ(p.current[31 * p.linex + 31].v, 140);
}

TEST(H263Macroblock, IntraMacroblockWithoutAcCostsFiftyThreeOrFiftyEightBits) {
    block_t fb = flatBlock(77);
    for (int iframe : {1, 0}) {
        Pictures p;
        iblockdata_t data;
        int bits = 0;
        prepareIBlock(5, &data, 2, 0, &fb, &bits, iframe);
        // Six DC codes of 8 bits make 48. The header adds 1 + 4 bits in an intra picture and 1 + 5
        // + 4 in an inter picture.
        EXPECT_EQ(bits, iframe ? 53 : 58);
        OwnedTag tag;
        EXPECT_EQ(writeIBlock(p.linex, p.current.data(), &tag, &data), bits);
        std::string dc = "01001101"; // DC 616, level 77
        std::string six = dc + dc + dc + dc + dc + dc;
        EXPECT_EQ(tag.bits(), (iframe ? "1"
                                        "0011"
                                      : "0"
                                        "00011"
                                        "0011") +
                                  six);
        EXPECT_EQ(p.current[15 * p.linex + 32].y, 77);
        EXPECT_EQ(p.current[0].y, 0); // other macroblocks untouched
    }
}

TEST(H263Macroblock, PreparedCostsEqualBitsWrittenAndRebuildTheDecoderPicture) {
    // The fixed seed gives the same blocks on every run, so a failing n can be reproduced.
    std::mt19937 rng(1102);
    auto pixel = [&] { return int(rng() % 256); };
    for (int n = 0; n < 200; ++n) {
        Pictures p;
        for (YUV& e : p.previous)
            e = YUV{uint8_t(pixel()), uint8_t(pixel()), uint8_t(pixel())};
        block_t fb;
        getregion(&fb, p.previous.data(), 0, 1, p.linex);
        // A frame block near the prediction, with detail of random strength.
        int spread = 1 + n % 60;
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 64; ++i) {
                int v = blockof(&fb, k)[i] + int(rng() % (2 * spread + 1)) - spread;
                blockof(&fb, k)[i] = v < 0 ? 0 : v > 255 ? 255 : v;
            }
        // Runs through 1 to 31. As 31 is odd, 62 rounds pair each quantiser with both values of n
        // % 2, the picture kind given to prepareIBlock.
        int quant = 1 + n % 31;
        iblockdata_t intra;
        mvdblockdata_t inter;
        dctquant_t table;
        int bitsI = 0, bitsV = 0;
        prepareIBlock(quant, &intra, 0, 1, &fb, &bitsI, n % 2);
        prepareMVDBlock(&inter, 0, 1, &fb, &bitsV, quant, p.bbx, p.bby, p.mvdx.data(), p.mvdy.data(),
                        p.previous.data(), p.linex, &table);
        OwnedTag a, b;
        ASSERT_EQ(writeIBlock(p.linex, p.current.data(), &a, &intra), bitsI);
        ASSERT_EQ(int(a.bitCount()), bitsI);
        ASSERT_EQ(
            writeMVDBlock(p.linex, &b, &inter, p.mvdx.data(), p.mvdy.data(), p.bbx, p.bby, p.current.data()),
            bitsV);
        ASSERT_EQ(int(b.bitCount()), bitsV);
        // The inter reconstruction is the prediction plus the rebuilt residual.
        block_t residual = inter.b;
        // Works in place on the copy, leaving the levels in inter.b as they were.
        for (int k = 0; k < 6; ++k)
            dequantize8x8(blockof(&residual, k), quant, 0);
        doidct(&residual);
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 64; ++i) {
                // Clamp only after adding: the residual may be negative, and the sum may leave 0
                // to 255.
                int v = blockof(&residual, k)[i] + blockof(&inter.fbold, k)[i];
                ASSERT_EQ(blockof(&inter.reconstruction, k)[i], v < 0 ? 0 : v > 255 ? 255 : v);
            }
    }
}

TEST(H263Macroblock, VectorPrediction) {
    // 3 x 2 macroblocks with stored vectors; predictors per component.
    int mvdx[6] = {2, 4, 6, 10, 0, 0}, mvdy[6] = {-2, 8, -4, 5, 0, 0};
    struct Case {
        int bx, by, px, py;
    } cases[] = {
        {0, 0, 0, 0},  // no left: 0
        {1, 0, 2, -2}, // top row: all candidates are the left one
        {0, 1, 2, 0},  // left 0 (first column), above (2, -2), above-right (4, 8): medians
        {1, 1, 6, 5},  // left (10, 5), above (4, 8), above-right (6, -4)
        {2, 1, 0, 0},  // left (0, 0), above (6, -4), above-right beyond the edge: 0
    };
    for (const Case& c : cases) {
        int px, py;
        // The median is taken per component, so the predictor need not be one of the candidates:
        // at (1, 1), x is the median of 10, 4, 6 and y that of 5, 8, -4, giving (6, 5).
        predictmvd(mvdx, mvdy, 3, 2, c.bx, c.by, &px, &py);
        EXPECT_EQ(px, c.px) << c.bx << "," << c.by;
        EXPECT_EQ(py, c.py) << c.bx << "," << c.by;
    }
    EXPECT_EQ(mvd2index(0, 0, 0, 0, 0), 32);
    EXPECT_EQ(mvd2index(40, 0, 0, 0, 0), 8); // 72 wraps to 8
    EXPECT_EQ(mvd2index(0, -40, 0, 0, 1), 56);
    // The last argument 1 selects the y component: 3 - 5 + 32 = 30.
    EXPECT_EQ(mvd2index(0, 3, 0, 5, 1), 30);
}
