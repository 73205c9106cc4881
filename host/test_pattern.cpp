/*
 * Computes a picture from a frame number and a sound from a sample index. Nothing is kept between
 * calls, so frames and blocks of tone can be made in any order. The picture's pixels all pass
 * through one clipping helper, which also flips the rows for the bottom-up layout.
 */
#include "test_pattern.h"

#include <cmath>
#include <cstring>

namespace {
// 3x5 digits for the frame counter.
const uint16_t kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// y counts from the top: with height 120, y 0 lands in memory row 119. Pixels outside are dropped,
// so the counter may overrun a tiny frame.
void put(uint8_t* rgb32, int width, int height, int x, int y, uint32_t bgr) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = rgb32 + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
    p[0] = uint8_t(bgr), p[1] = uint8_t(bgr >> 8), p[2] = uint8_t(bgr >> 16), p[3] = 0;
}
} // namespace

void DrawTestFrame(uint8_t* rgb32, int width, int height, long n) {
    // Smooth colour gradients that drift, crossed by a moving bar: detail and motion for a coder.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int r = (x * 255 / (width > 1 ? width - 1 : 1) + int(n) * 3) & 255;
            int g = (y * 255 / (height > 1 ? height - 1 : 1) + int(n) * 2) & 255;
            int b = ((x + y) / 2 + int(n) * 5) & 255;
            // Bars 16 pixels wide, 128 apart, moving 4 pixels left per frame.
            if (((x + int(n) * 4) / 16) % 8 == 0) r = g = b = 235;
            put(rgb32, width, height, x, y, uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16);
        }
    // The frame number in black on white, top left.
    long value = n;
    int digits = 1;
    for (long v = value; v >= 10; v /= 10)
        ++digits;
    int scale = height >= 120 ? 3 : 1;
    for (int d = 0; d < digits; ++d) {
        long p = 1;
        for (int k = 0; k < digits - 1 - d; ++k)
            p *= 10;
        uint16_t glyph = kDigits[(value / p) % 10];
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx) {
                // Bit 14 is the glyph's top left cell, bit 0 its bottom right.
                bool on = glyph >> (14 - (gy * 3 + gx)) & 1;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        put(rgb32, width, height, 4 + (d * 4 + gx) * scale + sx, 4 + gy * scale + sy,
                            on ? 0x000000 : 0xFFFFFF);
            }
    }
}

void FillTone(int16_t* samples, size_t frames, uint64_t first) {
    const double step = 2 * M_PI * kToneHz / 44100.0;
    for (size_t i = 0; i < frames; ++i) {
        // 44100 samples hold exactly 1000 cycles at 1000 Hz, so wrapping the index causes no jump
        // in phase and keeps the sine's argument small.
        double v = std::sin(step * double((first + i) % 44100)) * 0.5;
        samples[2 * i] = samples[2 * i + 1] = int16_t(std::lround(v * 32767));
    }
}
