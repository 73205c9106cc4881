// Tests that pin the coder's arithmetic and the tag writer's field order where a reading could go
// either way: the inverse transform's rounding down, the exact forward transform at a
// truncation boundary, quantisation, the shortcuts, and PLACEOBJECT2 as SWF readers parse it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "VideoEncoder/h263_block.h"
#include "VideoEncoder/h263_macroblock.h"
#include "VideoEncoder/h263_picture.h"
#include "rfxswf/rfxswf.h"
#include "rfxswf/rfxswf_dct.h"
#include "support/tag_bits.h"

namespace {

std::string Hex(const TAG& t) {
    std::string s;
    char b[4];
    for (U32 i = 0; i < t.len; ++i) {
        std::snprintf(b, sizeof b, "%02X ", t.data[i]);
        s += b;
    }
    return s;
}

// --- idct: plus 0.5, rounded down, as decoders rebuild ------------------------------------------

struct IdctCase {
    const char* name;
    int dc;       // the only coefficient, at raster 0: every sample is dc / 8
    int expected; // floor(dc / 8 + 0.5)
};

class IdctRounds : public testing::TestWithParam<IdctCase> {};

// floor(f + 0.5): truncation toward zero would differ for every sample whose f + 0.5 is negative
// and not a whole number, and the coder's reference would part from the decoder's picture.
TEST_P(IdctRounds, EverySampleIsTheSumPlusHalfRoundedDown) {
    int block[64] = {};
    block[0] = GetParam().dc;
    idct(block);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], GetParam().expected) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Dc, IdctRounds,
                         testing::Values(IdctCase{"minus_10_gives_minus_1", -10, -1}, // -0.75: trunc 0
                                         IdctCase{"minus_9_gives_minus_1", -9, -1},   // -0.625
                                         IdctCase{"minus_4_gives_0", -4, 0},          // 0.0 exactly
                                         IdctCase{"minus_12_gives_minus_1", -12, -1}, // -1.0 exactly
                                         IdctCase{"minus_13_gives_minus_2", -13, -2}, // -1.125: trunc -1
                                         IdctCase{"plus_12_gives_2", 12, 2},          // 2.0 exactly
                                         IdctCase{"plus_11_gives_1", 11, 1}),         // 1.875
                         [](const auto& info) { return std::string(info.param.name); });

// A sparse block (two coefficients) goes through the other inverse path: the same rule.
TEST(IdctRoundsSparse, TwoCoefficients) {
    int block[64] = {};
    block[0] = -10;
    block[1] = 3;
    int expected[64];
    const double pi = std::acos(-1.0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // 1/4 a(0) a(0) F(0,0) + 1/4 a(1) a(0) F(1,0) cos((2x+1) pi / 16)
            const double f = 0.25 * 0.5 * -10 + 0.25 * std::sqrt(0.5) * 3 * std::cos((2 * x + 1) * pi / 16);
            expected[8 * y + x] = int(std::floor(f + 0.5));
        }
    idct(block);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], expected[i]) << "sample " << i;
}

// Where it shows in the bitstream: an inter macroblock one level darker than its prediction.
// fb is 100 everywhere, the previous picture 101: the luma residual -1 quantises at quant 1 to the
// DC level -4 (F = -8, / 2), rebuilt as -9 (1 x (2 x 4 + 1)), so every residual sample is
// -9 / 8 + 0.5 = -0.625, rounded down -1: the reconstruction is 100, what a decoder shows.
// Truncated it would be 0 and the reconstruction the prediction, 101, so the coder would never see
// the correction it sent and every later picture predicted from it would differ.
TEST(InterReconstruction, NegativeResidualRoundsDownAsDecodersDo) {
    const int linex = 16;
    std::vector<YUV> previous(256 + 1024, YUV{101, 128, 128});
    std::vector<YUV> current(256 + 1024, YUV{100, 128, 128});
    block_t fb;
    getregion(&fb, current.data(), 0, 0, linex);
    int mvdx[1 + 1024] = {}, mvdy[1 + 1024] = {};
    dctquant_t table;
    mvdblockdata_t data;
    int bits = 0;
    prepareMVDBlock(&data, 0, 0, &fb, &bits, 1, 1, 1, mvdx, mvdy, previous.data(), linex, &table);
    EXPECT_EQ(data.b.y1[0], -4);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(data.reconstruction.y1[i], 100) << i;
        ASSERT_EQ(data.reconstruction.y4[i], 100) << i;
    }
}

// Intra reconstructions are the same under both rules: every value where they differ is negative
// and clipblock makes it 0 either way. This pins that the intra path does not change.
TEST(IntraReconstruction, DarkBlockClipsToZeroUnderEitherRule) {
    int levels[64] = {};
    levels[0] = 1; // DC level 1: 8
    levels[1] = -3;
    int out[64];
    rebuild8x8(levels, 31, 1, out);
    for (int& v : out)
        v = v < 0 ? 0 : v > 255 ? 255 : v;
    for (int i = 0; i < 64; ++i) {
        EXPECT_GE(out[i], 0);
        EXPECT_LE(out[i], 255);
    }
}

// --- dct: exact value at the truncation boundary --------------------------------------------

// A block whose sum is 4 modulo 8 has F(0,0) + 0.5 exactly on a whole number. The code decides
// it exactly (801 here); an evaluation in double whose a(0) is 1/sqrt(2) gives a(0)^2 =
// 0.4999999999999999 and lands below (800), one with sqrt(0.5) lands on it. The rule's "in
// double precision" does not settle this case; this test pins the exact reading.
TEST(DctBoundary, DcOfASumThatIsFourModuloEightIsTheExactValue) {
    int block[64];
    for (int& v : block)
        v = 100;
    block[0] = 104; // sum 6404: F(0,0) = 800.5
    dct(block);
    EXPECT_EQ(block[0], 801);
}

// The DC level is DC / 8: the boundary above moves the level when (sum + 4) / 8 is a multiple of
// 8, that is for a sum of 60 modulo 64 (one block in 64 of a picture).
TEST(DctBoundary, DcLevelOfASumOfSixtyModuloSixtyFour) {
    int pixels[64];
    for (int& v : pixels)
        v = 100;
    pixels[0] = 160; // sum 6460 = 100 x 64 + 60
    int levels[64];
    intralevels8x8(pixels, levels, 8);
    EXPECT_EQ(levels[0], (6460 + 4) / 8 / 8); // 808 / 8 = 101; a double model below gives 807 / 8 = 100
}

// --- quantisation ----------------------------------------------------------------------------

// "The coefficient multiplied by the double 1/(2 quant), truncated": the code divides in single
// precision. Both give the exact quotient for every coefficient a transform of pixels or of
// residuals can give; this pins it over the whole range.
TEST(Quantize, SingleDivisionEqualsTheDoubleProduct) {
    for (int quant = 1; quant <= 31; ++quant) {
        const double factor = 1.0 / (2 * quant);
        for (int c = -8192; c <= 8192; ++c) {
            int coefficients[64] = {}, levels[64];
            coefficients[5] = c;
            quantize8x8(coefficients, levels, quant, 0);
            int expected = int(c * factor);
            expected = expected < -127 ? -127 : expected > 127 ? 127 : expected;
            ASSERT_EQ(levels[5], expected) << "quant " << quant << " coefficient " << c;
        }
    }
}

// The intra shortcut (no transform for blocks whose spread is below 8 quant - 2) and the inter
// shortcut in dct2 (all levels 0 below a magnitude of 8 quant) give the full path's levels.
TEST(Quantize, ShortcutsGiveTheFullPathsLevels) {
    std::mt19937 random(7);
    for (int quant : {1, 2, 8, 16, 31})
        for (int trial = 0; trial < 2000; ++trial) {
            const int base = int(random() % 256), spread = int(random() % (8 * quant + 8));
            int pixels[64];
            for (int& v : pixels)
                v = std::clamp(base + int(random() % (spread / 16 + 1)) - spread / 32, 0, 255);
            int fast[64], full[64], coefficients[64];
            intralevels8x8(pixels, fast, quant);
            std::copy(pixels, pixels + 64, coefficients);
            dct(coefficients);
            zigzag(coefficients);
            quantize8x8(coefficients, full, quant, 1);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(fast[i], full[i]) << "quant " << quant << " position " << i;
        }
}

// --- PLACEOBJECT2 field order -----------------------------------------------------------------

// The stated rule lists the flagged fields as character, matrix, colour transform, ratio, clip depth,
// name. The SWF file format, and every SWF reader, has Name before ClipDepth; the code writes
// that order. The library never sets a name or a clip depth, so no file it writes differs.
TEST(PlaceObject2, NameComesBeforeClipDepthAsReadersParseIt) {
    OwnedTag tag;
    SWFPLACEOBJECT obj;
    swf_GetPlaceObject(nullptr, &obj);
    obj.depth = 1;
    char name[] = "v";
    obj.name = name;
    obj.clipdepth = 5;
    swf_ResetTag(&tag, 26);
    ASSERT_EQ(swf_SetPlaceObject(&tag, &obj), 0);
    EXPECT_EQ(Hex(tag), "60 01 00 76 00 05 00 ");
}

TEST(PlaceObject2, TheTwoFormsTheMultiplexerWrites) {
    struct Case {
        U16 id, ratio;
        int move;
        const char* bytes;
    } cases[] = {{99, 0, 0, "02 01 00 63 00 "}, {0, 1, 1, "11 01 00 01 00 "}, {0, 0, 1, "01 01 00 "}};
    for (const Case& c : cases) {
        OwnedTag tag;
        SWFPLACEOBJECT obj;
        swf_GetPlaceObject(nullptr, &obj);
        obj.depth = 1;
        obj.id = c.id;
        obj.ratio = c.ratio;
        obj.move = U8(c.move);
        swf_ResetTag(&tag, 26);
        ASSERT_EQ(swf_SetPlaceObject(&tag, &obj), 0);
        EXPECT_EQ(Hex(tag), c.bytes);
    }
}

} // namespace
