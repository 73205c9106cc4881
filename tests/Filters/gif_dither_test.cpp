// The fixed palette, the nearest-colour search and both dithering variants.
#include <gtest/gtest.h>

#include <vector>

#include "Filters/GifDither.h"
#include "Filters/GifFixedPalette.h"

namespace {

// A frame of 0x00RRGGBB colours as 32-bit pixels, rows in memory order.
std::vector<uint8_t> Frame(const std::vector<uint32_t>& colours) {
    // The lowest byte goes first, so a pixel lies in memory as blue, green, red and a zero:
    // 0x123456 becomes 56 34 12 00.
    std::vector<uint8_t> bytes;
    for (uint32_t c : colours) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
        bytes.push_back(uint8_t(c >> 16));
        bytes.push_back(0);
    }
    return bytes;
}

// Takes the pixels by value and uses packed rows for both pixels and indices, so the result
// compares directly with a table of width * height entries. A failed call is reported with
// EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
std::vector<uint8_t> Dither(bool hq, std::vector<uint8_t> frame, int width, int height) {
    std::vector<uint8_t> indices;
    const int r =
        hq ? DitherToPaletteHQ(frame.data(), width, height, 4, width * 4, indices, width, nullptr, 0)
           : DitherToPalette(frame.data(), width, height, 4, width * 4, indices, width, false, nullptr, 0);
    EXPECT_EQ(r, 0);
    return indices;
}

// A cube entry's index is b + 6 * g + 36 * r, each channel counted in steps of 0x33 from 0 to 5,
// so white is 5 + 30 + 180 = 215.
TEST(GifFixedPalette, CubeThenGreys) {
    EXPECT_EQ(GifFixedPalette[0], 0x000000u);
    EXPECT_EQ(GifFixedPalette[1], 0x000033u);
    EXPECT_EQ(GifFixedPalette[6], 0x003300u);
    EXPECT_EQ(GifFixedPalette[36], 0x330000u);
    EXPECT_EQ(GifFixedPalette[215], 0xFFFFFFu);
    const uint8_t greys[18] = {0x0D, 0x1A, 0x28, 0x35, 0x43, 0x50, 0x5D, 0x6B, 0x78,
                               0x86, 0x93, 0xA1, 0xAE, 0xBB, 0xC9, 0xD6, 0xE4, 0xF1};
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(GifFixedPalette[216 + k], greys[k] * 0x010101u) << k;
    // The library's copy, made when it loaded, holds the same entries.
    for (int i = 0; i < kGifFixedPaletteCount; ++i)
        EXPECT_EQ(GifPaletteCopy()[i], GifFixedPalette[i]);
}

// 0x808080 is 6 per channel from grey 0x86, a squared distance of 3 * 36 = 108, and 8 from 0x78,
// so it takes 216 + 9 = 225. 0x343434 is a tie: entries 43 (0x333333) and 219 (0x353535) are both
// at distance 3, and the lower index wins.
TEST(GifDither, NearestEntry) {
    struct Case {
        uint32_t colour;
        int index;
    } cases[] = {{0x808080, 225}, {0x343434, 43},  {0x7F0000, 72},
                 {0x0D0D0D, 216}, {0xFFFFFF, 215}, {0x000000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindNearestPaletteEntry(c.colour, GifFixedPalette, kGifFixedPaletteCount), c.index)
            << std::hex << c.colour;
    EXPECT_EQ(ColorDistanceSq(0x808080, 0x868686), 108);
    EXPECT_EQ(ColorDistanceSq(0x343434, 0x353535), 3);
    EXPECT_EQ(FindNearestPaletteEntry(0xFFFFFF, GifFixedPalette, 1), 0);
}

// The first 0x80 takes 0x86 and leaves an error of -6 per channel. Its share lowers the right
// neighbour to 0x7E, nearer 0x78 than 0x86, hence 225 then 224.
TEST(GifDither, FramesOfBothVariants) {
    struct Case {
        const char* name;
        std::vector<uint32_t> colours;
        int width, height;
        std::vector<uint8_t> plain, hq;
    } cases[] = {
        {"two greys in a row", {0x808080, 0x808080}, 2, 1, {225, 224}, {225, 224}},
        {"2x2 grey", std::vector<uint32_t>(4, 0x808080), 2, 2, {225, 224, 225, 224}, {225, 224, 225, 224}},
        {"3x2 0x646464", std::vector<uint32_t>(6, 0x646464), 3, 2, std::vector<uint8_t>(6, 86),
         std::vector<uint8_t>(6, 86)},
        {"three shares clamped or summed",
         {0x0B1EA1, 0x4FF1E9, 0x95A63C, 0x537AE8},
         2,
         2,
         {9, 107, 127, 89},
         {9, 107, 127, 53}},
        {"palette colours exactly",
         {0x000033, 0xFFFFFF, 0x0D0D0D, 0x993366},
         2,
         2,
         {1, 215, 216, 2 + 6 * 1 + 36 * 3},
         {1, 215, 216, 2 + 6 * 1 + 36 * 3}},
        {"one column: nothing goes right",
         {0x808080, 0x808080, 0x808080},
         1,
         3,
         {225, 224, 225},
         {225, 224, 225}},
    };
    // The two variants differ in one expected index, the last pixel of the clamped or summed case,
    // which has neighbours to the left, above and above left: 89 is 0x6666FF, 53 is 0x3366FF.
    for (const Case& c : cases) {
        EXPECT_EQ(Dither(false, Frame(c.colours), c.width, c.height), c.plain) << c.name;
        EXPECT_EQ(Dither(true, Frame(c.colours), c.width, c.height), c.hq) << c.name;
    }
}

// The call with the working-copy flag set comes last because it writes the spread errors into
// frame, which the calls before it must find unchanged.
TEST(GifDither, CallersPixelsUnlessWorkingCopy) {
    const std::vector<uint8_t> original = Frame({0x808080, 0x808080, 0x123456, 0x654321});
    std::vector<uint8_t> frame = original, indices;
    DitherToPalette(frame.data(), 2, 2, 4, 8, indices, 2, false, nullptr, 0);
    EXPECT_EQ(frame, original);
    DitherToPaletteHQ(frame.data(), 2, 2, 4, 8, indices, 2, nullptr, 0);
    EXPECT_EQ(frame, original);
    DitherToPalette(frame.data(), 2, 2, 4, 8, indices, 2, true, nullptr, 0);
    EXPECT_NE(frame, original);
    EXPECT_EQ(frame[4], 0x7E); // the right neighbour took its share
}

TEST(GifDither, RowLengthAndStridePadding) {
    // Rows of 3 pixels padded to 16 bytes; indices rows of 5 with the rest left 0.
    std::vector<uint8_t> frame(16 * 2, 0xFF);
    // Three old entries show that the call replaces the contents: the result has 5 * 2 = 10.
    std::vector<uint8_t> indices{1, 2, 3};
    EXPECT_EQ(DitherToPalette(frame.data(), 3, 2, 4, 16, indices, 5, false, nullptr, 0), 0);
    EXPECT_EQ(indices, (std::vector<uint8_t>{215, 215, 215, 0, 0, 215, 215, 215, 0, 0}));
}

// Two 4-byte pixels need a stride of 8, so 7 is refused, as are 2 bytes per pixel and an index row
// shorter than the width.
TEST(GifDither, SizesItCannotWalkGiveNoIndices) {
    std::vector<uint8_t> frame(64, 0);
    struct Case {
        int width, height, bpp, stride, rowLength;
    } cases[] = {{0, 1, 4, 4, 1}, {1, 0, 4, 4, 1}, {-1, 1, 4, 4, 1},
                 {2, 1, 4, 7, 2}, {2, 1, 2, 8, 2}, {2, 1, 4, 8, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> indices{9};
        EXPECT_EQ(DitherToPalette(frame.data(), c.width, c.height, c.bpp, c.stride, indices, c.rowLength,
                                  false, nullptr, 0),
                  -1);
        EXPECT_TRUE(indices.empty());
        // Filled again so that the second variant has something of its own to clear.
        indices = {9};
        EXPECT_EQ(DitherToPaletteHQ(frame.data(), c.width, c.height, c.bpp, c.stride, indices, c.rowLength,
                                    nullptr, 0),
                  -1);
        EXPECT_TRUE(indices.empty());
    }
}

} // namespace

namespace {

// The structural search over the fixed palette agrees with the scan, ties included.
TEST(GifDither, FixedPaletteSearchAgreesWithTheScan) {
    std::vector<uint32_t> colours = {0x808080, 0x343434, 0x7F0000, 0x0D0D0D,
                                     0x191919, 0x1A1A1A, 0x1A1A19, 0x8C8C8C};
    // Steps of 5 give 52 values per channel, 140608 colours in all.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5)
                colours.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    for (int v = 0; v < 256; ++v)
        colours.push_back(uint32_t(v) * 0x010101u); // every grey
    for (uint32_t c : colours)
        ASSERT_EQ(FindNearestFixedEntry(c),
                  FindNearestPaletteEntry(c, GifFixedPalette, kGifFixedPaletteCount))
            << std::hex << c;
}

} // namespace
