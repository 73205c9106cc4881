// The colour space converter's frame conversion to bottom-up RGB32.
#include <gtest/gtest.h>

#include <vector>

#include "dshow/filters/colorconvert.h"

namespace {

using colorconv::PixelFormat;

// BGRX of the output row that shows image row y (0 = top), pixel x.
std::vector<uint8_t> pixel(const std::vector<uint8_t>& out, int width, int height, int x, int y) {
    size_t at = (size_t(height - 1 - y) * width + x) * 4;
    return {out[at], out[at + 1], out[at + 2], out[at + 3]};
}

std::vector<uint8_t> convert(PixelFormat f, const std::vector<uint8_t>& in, int w, int h, bool topDown) {
    EXPECT_EQ(in.size(), colorconv::FrameBytes(f, w, h));
    std::vector<uint8_t> out(size_t(w) * h * 4, 0xEE);
    colorconv::ToRgb32BottomUp(f, in.data(), w, h, topDown, out.data());
    return out;
}

TEST(ColorConvert, FrameSizes) {
    struct Case {
        PixelFormat f;
        int w, h;
        size_t bytes;
    } cases[] = {
        {PixelFormat::RGB24, 3, 2, 2 * 12}, // rows padded to four bytes
        {PixelFormat::RGB24, 4, 2, 2 * 12},    {PixelFormat::RGB32, 3, 2, 24},
        {PixelFormat::YUY2, 4, 2, 16},         {PixelFormat::YUY2, 3, 1, 8},
        {PixelFormat::I420, 4, 4, 24},         {PixelFormat::I420, 3, 3, 9 + 2 * 4},
        {PixelFormat::YV12, 320, 240, 115200}, {PixelFormat::RGB24, 0, 2, 0},
        {PixelFormat::Unknown, 4, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorconv::FrameBytes(c.f, c.w, c.h), c.bytes) << c.w << "x" << c.h;
}

TEST(ColorConvert, RgbRowsEndUpBottomFirst) {
    // 2 x 2 RGB24, rows of 6 bytes padded to 8; first row in memory is the top when top-down.
    std::vector<uint8_t> rgb24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    std::vector<uint8_t> fromTopDown = convert(PixelFormat::RGB24, rgb24, 2, 2, true);
    EXPECT_EQ(pixel(fromTopDown, 2, 2, 0, 0), (std::vector<uint8_t>{1, 2, 3, 0}));
    EXPECT_EQ(pixel(fromTopDown, 2, 2, 1, 1), (std::vector<uint8_t>{10, 11, 12, 0}));
    // Bottom-up input is copied row for row.
    std::vector<uint8_t> fromBottomUp = convert(PixelFormat::RGB24, rgb24, 2, 2, false);
    EXPECT_EQ(fromBottomUp, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}));

    std::vector<uint8_t> rgb32 = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(convert(PixelFormat::RGB32, rgb32, 1, 2, true), (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(ColorConvert, YuvUsesVideoLevels) {
    struct Case {
        uint8_t y, u, v;
        std::vector<uint8_t> bgrx;
    } cases[] = {
        {16, 128, 128, {0, 0, 0, 0}},        {235, 128, 128, {255, 255, 255, 0}},
        {126, 128, 128, {128, 128, 128, 0}}, {81, 90, 240, {0, 0, 255, 0}},  // red
        {145, 54, 34, {0, 255, 0, 0}},       {41, 240, 110, {255, 0, 0, 0}}, // green, blue
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> yuy2 = {c.y, c.u, c.y, c.v};
        std::vector<uint8_t> out = convert(PixelFormat::YUY2, yuy2, 2, 1, true);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.bgrx[i], 2) << int(c.y) << " " << i;
        EXPECT_EQ(pixel(out, 2, 1, 0, 0), pixel(out, 2, 1, 1, 0));
        std::vector<uint8_t> uyvy = {c.u, c.y, c.v, c.y};
        EXPECT_EQ(convert(PixelFormat::UYVY, uyvy, 2, 1, true), out);
    }
}

TEST(ColorConvert, PlanarChromaCoversTwoByTwoPixels) {
    // 2 x 2 I420: a white top row and a black bottom row, one neutral chroma sample.
    std::vector<uint8_t> i420 = {235, 235, 16, 16, 128, 128};
    std::vector<uint8_t> out = convert(PixelFormat::I420, i420, 2, 2, true);
    EXPECT_EQ(pixel(out, 2, 2, 1, 0), (std::vector<uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ(pixel(out, 2, 2, 0, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
    // U and V swap places between I420 and YV12.
    std::vector<uint8_t> redI420 = {81, 81, 81, 81, 90, 240};
    std::vector<uint8_t> redYv12 = {81, 81, 81, 81, 240, 90};
    EXPECT_EQ(convert(PixelFormat::I420, redI420, 2, 2, true),
              convert(PixelFormat::YV12, redYv12, 2, 2, true));
    // Odd sizes round the chroma planes up and stay within the buffers.
    std::vector<uint8_t> odd(colorconv::FrameBytes(PixelFormat::I420, 3, 3), 128);
    std::vector<uint8_t> oddOut = convert(PixelFormat::I420, odd, 3, 3, true);
    EXPECT_EQ(oddOut.size(), 36u);
}

} // namespace
