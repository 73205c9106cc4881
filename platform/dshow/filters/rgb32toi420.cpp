/*
 * Converts in two integer passes, first a luma value for each pixel, then one U and one V value
 * for each block of 2 x 2 pixels.
 */
#include "dshow/filters/rgb32toi420.h"

namespace colorconv {
using std::size_t;

void Rgb32BottomUpToI420(const uint8_t* src, int width, int height, uint8_t* y, uint8_t* u, uint8_t* v) {
    const int stride = width * 4;
    for (int row = 0; row < height; ++row) {
        const uint8_t* p = src + size_t(height - 1 - row) * stride;
        // Weights are in 1/256, with 128 for rounding: white gives 60,324 >> 8 = 235, black 16.
        for (int x = 0; x < width; ++x, p += 4)
            y[size_t(row) * width + x] = uint8_t((66 * p[2] + 129 * p[1] + 25 * p[0] + 128 + (16 << 8)) >> 8);
    }
    for (int row = 0; row < height / 2; ++row) {
        for (int x = 0; x < width / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = src + size_t(height - 1 - (2 * row + dy)) * stride + (2 * x + dx) * 4;
                    b += p[0], g += p[1], r += p[2];
                }
            // Averages the four pixels, rounded. The 128 << 8 below keeps the sums positive before
            // the shift; greys give 128.
            r = (r + 2) / 4, g = (g + 2) / 4, b = (b + 2) / 4;
            u[size_t(row) * (width / 2) + x] = uint8_t((-38 * r - 74 * g + 112 * b + 128 + (128 << 8)) >> 8);
            v[size_t(row) * (width / 2) + x] = uint8_t((112 * r - 94 * g - 18 * b + 128 + (128 << 8)) >> 8);
        }
    }
}

} // namespace colorconv
