// The vector rows of the planar conversion give the bytes of the plain one: frames wide enough for
// the vector path against two-pixel frames, which only the plain path converts, over every luma
// value and a lattice of chroma values (all of them at the ends and in the middle).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dshow/filters/colorconvert.h"

namespace {

using colorconv::PixelFormat;

TEST(ColorConvertRows, VectorRowsMatchThePlainConversion) {
    const int w = 256, h = 2; // one chroma row; a pair of pixels per chroma sample
    std::vector<uint8_t> frame(colorconv::FrameBytes(PixelFormat::I420, w, h));
    std::vector<uint8_t> out(size_t(w) * h * 4), small(2 * 2 * 4);
    uint8_t pair[6]; // a 2 x 2 I420 frame: four lumas, U, V
    int mismatches = 0;
    for (int u = 0; u < 256; u += (u < 4 || u > 250 || (u > 124 && u < 132)) ? 1 : 3)
        for (int v = 0; v < 256; v += (v < 4 || v > 250 || (v > 124 && v < 132)) ? 1 : 3) {
            for (int x = 0; x < w; ++x)
                frame[x] = frame[w + x] = uint8_t(x);
            std::memset(frame.data() + 2 * w, u, w / 2);
            std::memset(frame.data() + 2 * w + w / 2, v, w / 2);
            colorconv::ToRgb32BottomUp(PixelFormat::I420, frame.data(), w, h, false, out.data());
            for (int x = 0; x < w; x += 2) {
                pair[0] = pair[2] = uint8_t(x);
                pair[1] = pair[3] = uint8_t(x + 1);
                pair[4] = uint8_t(u);
                pair[5] = uint8_t(v);
                colorconv::ToRgb32BottomUp(PixelFormat::I420, pair, 2, 2, false, small.data());
                if (std::memcmp(small.data(), out.data() + 4 * x, 8) != 0 && ++mismatches < 5)
                    ADD_FAILURE() << "y " << x << " u " << u << " v " << v;
            }
        }
    EXPECT_EQ(mismatches, 0);
}

// Chroma that changes from pair to pair, at widths whose rows end in each of the vector loops and
// in the plain tail: each pixel pair must take its own U and V.
class ColorConvertRowWidths : public testing::TestWithParam<int> {};

TEST_P(ColorConvertRowWidths, EachPairTakesItsOwnChroma) {
    const int w = GetParam(), h = 2, cw = (w + 1) / 2;
    std::vector<uint8_t> frame(colorconv::FrameBytes(PixelFormat::I420, w, h));
    std::vector<uint8_t> out(size_t(w) * h * 4), small(2 * 2 * 4);
    uint8_t* planeU = frame.data() + 2 * w;
    uint8_t* planeV = planeU + cw;
    for (int seed = 0; seed < 64; ++seed) {
        for (int x = 0; x < w; ++x)
            frame[size_t(x)] = frame[size_t(w + x)] = uint8_t(x * 37 + seed * 11);
        for (int c = 0; c < cw; ++c) {
            planeU[c] = uint8_t(c * 53 + seed * 29);
            planeV[c] = uint8_t(255 - c * 71 - seed * 7);
        }
        colorconv::ToRgb32BottomUp(PixelFormat::I420, frame.data(), w, h, false, out.data());
        for (int x = 0; x < w; ++x) {
            uint8_t pixel[6] = {frame[size_t(x)], frame[size_t(x)], frame[size_t(x)],
                                frame[size_t(x)], planeU[x / 2],    planeV[x / 2]};
            colorconv::ToRgb32BottomUp(PixelFormat::I420, pixel, 2, 2, false, small.data());
            ASSERT_EQ(std::memcmp(small.data(), out.data() + 4 * x, 4), 0) << "x " << x << " seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ColorConvertRowWidths, testing::Values(2, 15, 16, 24, 31, 37, 640),
                         [](const testing::TestParamInfo<int>& i) {
                             return std::to_string(i.param) + "Pixels";
                         });

} // namespace
