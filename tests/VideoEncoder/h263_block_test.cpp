#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "VideoEncoder/h263_block.h"
#include "VideoEncoder/h263_vlc_tables.h"
#include "support/h263_test_blocks.h"
#include "support/tag_bits.h"

namespace {
// Intra levels and reconstruction of a pixel block, as the coder does them.
void intraRoundTrip(const block_t& pixels, int quant, block_t* levels, block_t* rebuilt) {
    block_t c = pixels;
    dodct(&c);
    quantize(&c, levels, quant, 1);
    *rebuilt = *levels;
    for (int k = 0; k < 6; ++k)
        dequantize8x8(blockof(rebuilt, k), quant, 1);
    doidct(rebuilt);
    clipblock(rebuilt);
}
} // namespace

TEST(H263Tables, EveryTableIsPrefixFreeAndMatchesItsLengths) {
    struct T {
        const huffcode* rows;
        int n;
    } tables[] = {{mcbpc_intra_table, 9},
                  {mcbpc_inter_table, 21},
                  {cbpy_table, 16},
                  {mvd_table, 64},
                  {tcoef_table, 103}};
    for (const T& t : tables) {
        for (int i = 0; i < t.n; ++i) {
            EXPECT_EQ(int(std::strlen(t.rows[i].code)), t.rows[i].len);
            EXPECT_EQ(t.rows[i].index, i);
            EXPECT_EQ(t.rows[i].value, unsigned(std::stoul(t.rows[i].code, nullptr, 2)));
            for (int j = 0; j < t.n; ++j)
                if (i != j) {
                    std::string a = t.rows[i].code, b = t.rows[j].code;
                    EXPECT_NE(b.compare(0, a.size(), a), 0) << a << " prefixes " << b;
                }
        }
    }
    EXPECT_STREQ(tcoef_table[kTcoefEscape].code, "0000011");
    // Every (LAST, RUN, LEVEL) of the table is found at its own row; the rest are escapes.
    for (int i = 0; i < 102; ++i) {
        const tcoef_event& e = tcoef_events[i];
        EXPECT_EQ(tcoef_row(e.last, e.run, e.level), i);
    }
    EXPECT_EQ(tcoef_row(0, 0, 13), -1);
    EXPECT_EQ(tcoef_row(0, 27, 1), -1);
    EXPECT_EQ(tcoef_row(1, 41, 1), -1);
    EXPECT_EQ(tcoef_row(1, 0, 4), -1);
}

TEST(H263Block, DcLevelsOfDarkAndBrightBlocks) {
    block_t levels, rebuilt;
    intraRoundTrip(flatBlock(0), 8, &levels, &rebuilt);
    EXPECT_EQ(levels.y1[0], 1); // 0 has no code
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(rebuilt.y1[i], 1);
    OwnedTag tag;
    EXPECT_EQ(encode8x8(&tag, levels.y1, 1, 0), 8);
    EXPECT_EQ(tag.bits(), "00000001");

    intraRoundTrip(flatBlock(255), 8, &levels, &rebuilt);
    EXPECT_EQ(levels.u[0], 254); // DC 2040 would be 255, which stands for 1024
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(rebuilt.u[i], 254);

    for (int dc : {1024, 1027, 1031}) {
        int coefficients[64] = {dc}, l[64];
        quantize8x8(coefficients, l, 4, 1);
        EXPECT_EQ(l[0], 255) << dc;
        dequantize8x8(l, 4, 1);
        EXPECT_EQ(l[0], 1024);
    }
    int c[64] = {1032}, l[64];
    quantize8x8(c, l, 4, 1);
    EXPECT_EQ(l[0], 129);
}

TEST(H263Block, DequantisationValues) {
    struct Case {
        int level, quant, intra, value;
    } cases[] = {{1, 3, 0, 9},         {1, 2, 0, 5},  {-2, 4, 0, -19}, {127, 31, 0, 2047},
                 {-127, 31, 0, -2048}, {0, 31, 0, 0}, {1, 1, 0, 3},    {-1, 16, 0, -47}};
    for (const Case& c : cases) {
        int b[64] = {};
        b[5] = c.level;
        dequantize8x8(b, c.quant, c.intra);
        EXPECT_EQ(b[5], c.value) << c.level << " at " << c.quant;
    }
    int inter[64] = {3}; // an inter DC is an ordinary level
    dequantize8x8(inter, 5, 0);
    EXPECT_EQ(inter[0], 35);
    int intra[64] = {100, 1};
    dequantize8x8(intra, 5, 1);
    EXPECT_EQ(intra[0], 800);
    EXPECT_EQ(intra[1], 15);
}

TEST(H263Block, QuantisationTruncatesWithoutDeadZoneAndClamps) {
    int c[64] = {}, l[64];
    c[1] = 31;   // 31 / 16 = 1.9 -> 1
    c[2] = -31;  // -> -1
    c[3] = 15;   // -> 0
    c[4] = 5000; // -> 127
    c[5] = -5000;
    quantize8x8(c, l, 8, 1);
    EXPECT_EQ(l[1], 1);
    EXPECT_EQ(l[2], -1);
    EXPECT_EQ(l[3], 0);
    EXPECT_EQ(l[4], 127);
    EXPECT_EQ(l[5], -127);
    // The division is the product with the double 1 / (2 quant), truncated, for every coefficient.
    for (int q = 1; q <= 31; ++q) {
        volatile double r = 1.0 / (2 * q);
        for (int v = -20000; v <= 20000; ++v) {
            int coefficients[64] = {0, v};
            quantize8x8(coefficients, l, q, 0);
            int expected = int(v * r);
            ASSERT_EQ(l[1], expected < -127 ? -127 : expected > 127 ? 127 : expected) << v << " " << q;
        }
    }
}

TEST(H263Block, EventsEscapesAndSignBits) {
    struct Case {
        int intra;
        std::vector<std::pair<int, int>> levels; // position, level
        std::string bits;
    } cases[] = {
        // LAST 0 RUN 0 |LEVEL| 13 has no code: escape, LAST, RUN (6), LEVEL (8), then LAST 1 RUN 0 -1.
        {0,
         {{0, 13}, {1, -1}},
         "0000011"
         "0"
         "000000"
         "00001101"
         "0111"
         "1"},
        {0,
         {{0, -1}},
         "0111"
         "1"}, // LAST 1, RUN 0, LEVEL -1
        {0,
         {{63, 1}},
         "0000011"
         "1"
         "111111"
         "00000001"}, // run 63 is beyond the table
        {0,
         {{2, -127}},
         "0000011"
         "1"
         "000010"
         "10000001"},
        {1,
         {{0, 40}, {1, 2}},
         "00101000"
         "000011001"
         "0"}, // INTRADC, then LAST 1 RUN 0 LEVEL 2
        {1,
         {{0, 7}, {3, 1}, {5, 1}},
         "00000111"
         "1110"
         "0"
         "001111"
         "0"},
    };
    for (const Case& c : cases) {
        int levels[64] = {};
        for (auto [pos, level] : c.levels)
            levels[pos] = level;
        int coded = hascoefficients(levels, c.intra);
        OwnedTag tag;
        int written = encode8x8(&tag, levels, c.intra, coded);
        EXPECT_EQ(tag.bits(), c.bits);
        EXPECT_EQ(written, int(c.bits.size()));
        EXPECT_EQ(coefbits8x8(levels, c.intra), written);
    }
}

TEST(H263Block, BitCostsEqualBitsWritten) {
    std::mt19937 rng(263);
    for (int n = 0; n < 3000; ++n) {
        int intra = n % 2, levels[64] = {};
        if (intra) levels[0] = std::uniform_int_distribution<int>(1, 254)(rng);
        int count = std::uniform_int_distribution<int>(0, 20)(rng);
        for (int k = 0; k < count; ++k) {
            int pos = std::uniform_int_distribution<int>(intra, 63)(rng);
            int mag = std::uniform_int_distribution<int>(0, 3)(rng)
                          ? std::uniform_int_distribution<int>(1, 3)(rng)
                          : std::uniform_int_distribution<int>(1, 127)(rng);
            levels[pos] = rng() % 2 ? mag : -mag;
        }
        OwnedTag tag;
        int written = encode8x8(&tag, levels, intra, hascoefficients(levels, intra));
        ASSERT_EQ(written, int(tag.bitCount()));
        ASSERT_EQ(coefbits8x8(levels, intra), written);
    }
    int none[64] = {};
    EXPECT_EQ(coefbits8x8(none, 0), 0);
    none[0] = 9;
    EXPECT_EQ(coefbits8x8(none, 1), 8);
}

TEST(H263Block, PatternsIgnoreTheIntraDc) {
    block_t b = flatBlock(0);
    b.y1[0] = 50; // a DC only: not coded in intra, coded in inter
    b.y4[63] = 1;
    b.v[1] = -1;
    int cbpy, cbpc;
    getblockpatterns(&b, 1, &cbpy, &cbpc);
    EXPECT_EQ(cbpy, 1);
    EXPECT_EQ(cbpc, 1);
    getblockpatterns(&b, 0, &cbpy, &cbpc);
    EXPECT_EQ(cbpy, 9);
    EXPECT_EQ(cbpc, 1);
}

TEST(H263Block, InterLevelsAreClampedTo127) {
    block_t residual = flatBlock(255), levels;
    dctquant_t table;
    dodctandquant(&residual, &levels, 1, 0, &table);
    EXPECT_EQ(levels.y1[0], 127);   // 2040 / 2
    EXPECT_EQ(residual.y1[0], 255); // source unchanged
    block_t negative = flatBlock(-255);
    dodctandquant(&negative, &levels, 2, 0, &table);
    EXPECT_EQ(levels.v[0], -127);
    EXPECT_EQ(table.quant, 2);
}

TEST(H263Block, IntraLevelsOfSmoothBlocksNeedNoTransform) {
    // The levels are those of dct, zigzag and quantisation, whether or not the transform runs.
    std::mt19937 rng(1101);
    for (int n = 0; n < 4000; ++n) {
        int quant = 1 + n % 31, base = int(rng() % 256), spread = 1 + int(rng() % 12);
        int pixels[64], copy[64], want[64], got[64];
        for (int i = 0; i < 64; ++i) {
            int v = base + int(rng() % (2 * spread + 1)) - spread;
            pixels[i] = copy[i] = v < 0 ? 0 : v > 255 ? 255 : v;
        }
        dct(copy);
        zigzag(copy);
        quantize8x8(copy, want, quant, 1);
        intralevels8x8(pixels, got, quant);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(got[i], want[i]) << n << " at " << i;
    }
}
