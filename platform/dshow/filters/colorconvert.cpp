/*
 * Converts RGB, packed 4:2:2 and planar 4:2:0 video frames into bottom-up 32-bit rows in blue,
 * green, red order. RowBytes and FrameBytes define the memory layout of each format, and the
 * conversion takes its source stride from RowBytes, so callers must supply frames laid out that
 * way. Planar rows go through AVX2 code where available, and the scalar code finishes them.
 */
#include "dshow/filters/colorconvert.h"

#include <cstring>

#include "dshow/filters/colorconvert_simd.h"

namespace colorconv {

namespace {

uint8_t clamp(int v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// BT.601, video levels, in 8.8 fixed point.
void yuvToBgrx(int y, int u, int v, uint8_t* out) {
    // Adding 128 rounds the later shift by 8. Luma 16 with neutral chroma (128) gives 0 and luma
    // 235 gives 255; values outside that range are clamped.
    int c = 298 * (y - 16) + 128;
    int d = u - 128;
    int e = v - 128;
    out[0] = clamp((c + 516 * d) >> 8);
    out[1] = clamp((c - 100 * d - 208 * e) >> 8);
    out[2] = clamp((c + 409 * e) >> 8);
    out[3] = 0;
}

// Rounds up so that an odd last column still has chroma: width 5 needs 3 samples.
size_t chromaWidth(int width) {
    return size_t(width + 1) / 2;
}
size_t chromaHeight(int height) {
    return size_t(height + 1) / 2;
}

} // namespace

size_t RowBytes(PixelFormat format, int width) {
    if (width < 1) return 0;
    switch (format) {
    case PixelFormat::RGB24:
        // Rows are padded to a multiple of 4 bytes: width 3 takes 12 bytes, not 9.
        return (size_t(width) * 3 + 3) & ~size_t(3);
    case PixelFormat::RGB32:
        return size_t(width) * 4;
    case PixelFormat::YUY2:
    case PixelFormat::UYVY:
        return chromaWidth(width) * 4;
    case PixelFormat::I420:
    case PixelFormat::YV12:
        // This is the luma row alone; FrameBytes adds the two chroma planes.
        return size_t(width);
    case PixelFormat::Unknown:
        break;
    }
    return 0;
}

size_t FrameBytes(PixelFormat format, int width, int height) {
    if (width < 1 || height < 1) return 0;
    switch (format) {
    case PixelFormat::I420:
    case PixelFormat::YV12:
        // A 5x3 frame takes 15 luma bytes and two chroma planes of 3x2, 27 bytes in all.
        return size_t(width) * height + 2 * chromaWidth(width) * chromaHeight(height);
    default:
        return RowBytes(format, width) * size_t(height);
    }
}

// dst must hold width * 4 * height bytes. topDown matters only for the RGB formats; YUV sources
// are read from the top row down. An unknown format leaves dst untouched.
void ToRgb32BottomUp(PixelFormat format, const uint8_t* src, int width, int height, bool topDown,
                     uint8_t* dst) {
    const size_t outRow = size_t(width) * 4;
    const size_t stride = RowBytes(format, width);
    // The output row that holds image row y (0 = top).
    auto outRowOf = [&](int y) { return dst + size_t(height - 1 - y) * outRow; };

    switch (format) {
    case PixelFormat::RGB24:
    case PixelFormat::RGB32: {
        const int bpp = format == PixelFormat::RGB24 ? 3 : 4;
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = src + size_t(topDown ? y : height - 1 - y) * stride;
            uint8_t* out = outRowOf(y);
            if (bpp == 4) {
                // The fourth byte is copied as it is, whereas the other paths set it to 0.
                std::memcpy(out, in, outRow);
                continue;
            }
            for (int x = 0; x < width; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0;
            }
        }
        break;
    }
    case PixelFormat::YUY2:
    case PixelFormat::UYVY: {
        const bool yuy2 = format == PixelFormat::YUY2;
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = src + size_t(y) * stride;
            uint8_t* out = outRowOf(y);
            for (int x = 0; x < width; x += 2, in += 4) {
                int y0 = yuy2 ? in[0] : in[1], u = yuy2 ? in[1] : in[0];
                int y1 = yuy2 ? in[2] : in[3], v = yuy2 ? in[3] : in[2];
                yuvToBgrx(y0, u, v, out + size_t(x) * 4);
                // With an odd width the last pair holds just one visible pixel, and writing the
                // second would run past the row.
                if (x + 1 < width) yuvToBgrx(y1, u, v, out + size_t(x + 1) * 4);
            }
        }
        break;
    }
    case PixelFormat::I420:
    case PixelFormat::YV12: {
        const size_t cw = chromaWidth(width);
        const uint8_t* planeY = src;
        const uint8_t* planeA = src + size_t(width) * height;
        const uint8_t* planeB = planeA + cw * chromaHeight(height);
        // The two formats differ only in plane order: I420 stores U first, YV12 stores V first.
        const uint8_t* planeU = format == PixelFormat::I420 ? planeA : planeB;
        const uint8_t* planeV = format == PixelFormat::I420 ? planeB : planeA;
        const bool avx2 = HaveAvx2();
        for (int y = 0; y < height; ++y) {
            const uint8_t* rowY = planeY + size_t(y) * width;
            const uint8_t* rowU = planeU + size_t(y / 2) * cw;
            const uint8_t* rowV = planeV + size_t(y / 2) * cw;
            uint8_t* out = outRowOf(y);
            // The vector code returns how many pixels it has written, and the loop below continues
            // from there.
            int x = avx2 ? PlanarRowToBgrxAvx2(rowY, rowU, rowV, width, out) : 0;
            for (; x < width; ++x)
                yuvToBgrx(rowY[x], rowU[x / 2], rowV[x / 2], out + size_t(x) * 4);
        }
        break;
    }
    case PixelFormat::Unknown:
        break;
    }
}

} // namespace colorconv
