/*
 * Moves pixels between RGB32 rows, pictures of full-resolution YUV elements and macroblocks of six
 * 8x8 blocks, measures how far macroblocks differ, and writes the picture header. Macroblock (bx,
 * by) starts at element by * 16 * linex + bx * 16; chroma is averaged over 2x2 pixels on the way
 * out and repeated over them on the way back. Where a SIMD and a plain form both exist, a wrapper
 * picks one at each call, and the two must agree because the coder's choices follow from the
 * results.
 */
#include "VideoEncoder/h263_picture.h"

#include <cstdlib>

#include "VideoEncoder/h263_picture_simd.h"

int h263_quantizer(int quality) {
    // Limit first so that the product cannot overflow; the result is the same.
    if (quality > 100) quality = 100;
    if (quality < 0) quality = 0;
    // Integer division cuts the product first: quality 75 gives 31 - 22 = 9, while 0 gives 31 and
    // 100 gives 1.
    int q = 31 - quality * 30 / 100;
    return q < 1 ? 1 : q > 31 ? 31 : q;
}

// Source row 0 lands in the last destination row. dstride counts elements, sstride pixels of four
// bytes.
void h263_plain::rgb2yuv(YUV* dest, const unsigned char* src, int dstride, int sstride, int width,
                         int height) {
    for (int r = 0; r < height; ++r) {
        const unsigned char* s = src + size_t(r) * sstride * 4;
        YUV* d = dest + size_t(height - 1 - r) * dstride;
        for (int x = 0; x < width; ++x, s += 4) {
            int b = s[0], g = s[1], rr = s[2];
            d[x].y = static_cast<unsigned char>((76 * rr + 150 * g + 29 * b) >> 8);
            d[x].u = static_cast<unsigned char>((32768 - 43 * rr - 84 * g + 128 * b) >> 8);
            d[x].v = static_cast<unsigned char>((32768 + 128 * rr - 107 * g - 20 * b) >> 8);
        }
    }
}

void h263_plain::getregion(block_t* out, const YUV* picture, int bx, int by, int linex) {
    const YUV* p = picture + size_t(by) * 16 * linex + bx * 16;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            out->y1[8 * i + j] = p[i * linex + j].y;
            out->y2[8 * i + j] = p[i * linex + j + 8].y;
            out->y3[8 * i + j] = p[(i + 8) * linex + j].y;
            out->y4[8 * i + j] = p[(i + 8) * linex + j + 8].y;
            const YUV* a = p + 2 * i * linex + 2 * j;
            const YUV* b = a + linex;
            // The average truncates: 128, 129, 129, 129 gives 515 / 4 = 128.
            out->u[8 * i + j] = (a[0].u + a[1].u + b[0].u + b[1].u) / 4;
            out->v[8 * i + j] = (a[0].v + a[1].v + b[0].v + b[1].v) / 4;
        }
}

// A decoder keeps the old pixels of a skipped macroblock, so the current picture must take them
// too before it becomes the reference.
void copyregion(int linex, YUV* dest, const YUV* src, int bx, int by) {
    size_t at = size_t(by) * 16 * linex + bx * 16;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            dest[at + i * linex + j] = src[at + i * linex + j];
}

// Values must already lie in 0..255, since the cast wraps. Pixel row 5, column 9 takes chroma
// index 8 * 2 + 4 = 20; all four pixels of a square share one sample, so getregion later reads
// back the same value.
void h263_plain::copyblock(int linex, YUV* dest, const block_t* b, int bx, int by) {
    YUV* p = dest + size_t(by) * 16 * linex + bx * 16;
    for (int i = 0; i < 16; ++i) {
        const int* left = (i < 8 ? b->y1 : b->y3) + 8 * (i % 8);
        const int* right = (i < 8 ? b->y2 : b->y4) + 8 * (i % 8);
        const int* u = b->u + 8 * (i / 2);
        const int* v = b->v + 8 * (i / 2);
        YUV* row = p + size_t(i) * linex;
        for (int j = 0; j < 8; ++j) {
            row[j].y = static_cast<unsigned char>(left[j]);
            row[j + 8].y = static_cast<unsigned char>(right[j]);
        }
        for (int j = 0; j < 16; ++j) {
            row[j].u = static_cast<unsigned char>(u[j / 2]);
            row[j].v = static_cast<unsigned char>(v[j / 2]);
        }
    }
}

int h263_plain::compare_pic_oldpic(int linex, const YUV* a, const YUV* b, int bx, int by) {
    size_t at = size_t(by) * 16 * linex + bx * 16;
    int sumY = 0, sumC = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            const YUV& x = a[at + i * linex + j];
            const YUV& y = b[at + i * linex + j];
            sumY += std::abs(x.y - y.y);
            sumC += std::abs(x.u - y.u) + std::abs(x.v - y.v);
        }
    // Chroma is summed at all 256 pixels although a macroblock holds only 64 samples of each
    // plane, hence the division by 4. It truncates, so equal luma with a chroma total of 3 gives
    // 0.
    return sumY + sumC / 4;
}

// Weighs luma and chroma as compare_pic_oldpic does, since the coder compares the two results
// directly.
int h263_plain::compareregions(int linex, const block_t* b, const YUV* picture, int bx, int by) {
    const YUV* p = picture + size_t(by) * 16 * linex + bx * 16;
    int sumY = 0, sumC = 0;
    for (int i = 0; i < 16; ++i) {
        const int* left = (i < 8 ? b->y1 : b->y3) + 8 * (i % 8);
        const int* right = (i < 8 ? b->y2 : b->y4) + 8 * (i % 8);
        const int* u = b->u + 8 * (i / 2);
        const int* v = b->v + 8 * (i / 2);
        const YUV* row = p + size_t(i) * linex;
        for (int j = 0; j < 8; ++j)
            sumY += std::abs(left[j] - row[j].y) + std::abs(right[j] - row[j + 8].y);
        for (int j = 0; j < 16; ++j)
            sumC += std::abs(row[j].u - u[j / 2]) + std::abs(row[j].v - v[j / 2]);
    }
    return sumY + sumC / 4;
}

void yuvdiff(block_t* a, const block_t* b) {
    for (int k = 0; k < 6; ++k) {
        int* __restrict x = blockof(a, k);
        const int* __restrict y = blockof(b, k);
        for (int i = 0; i < 64; ++i)
            x[i] -= y[i];
    }
}

void writeHeader(TAG* tag, int width, int height, unsigned frame, int quant, int type) {
    swf_SetBits(tag, 1, 17);                // picture start code
    swf_SetBits(tag, 0, 5);                 // version
    // Eight bits wrap every 128 pictures: frame 130 gives 260 & 255 = 4.
    swf_SetBits(tag, (2 * frame) & 255, 8); // temporal reference
    int size;
    if (width == 352 && height == 288)
        size = 2;
    else if (width == 176 && height == 144)
        size = 3;
    else if (width == 128 && height == 96)
        size = 4;
    else if (width == 320 && height == 240)
        size = 5;
    else if (width == 160 && height == 120)
        size = 6;
    else
        size = width <= 255 && height <= 255 ? 0 : 1;
    swf_SetBits(tag, U32(size), 3);
    // Only codes 0 and 1 carry explicit dimensions: 176x144 sends code 3 alone, 336x240 sends code
    // 1 and 32 more bits.
    if (size < 2) {
        int n = size == 0 ? 8 : 16;
        swf_SetBits(tag, U32(width), n);
        swf_SetBits(tag, U32(height), n);
    }
    swf_SetBits(tag, U32(type), 2);
    swf_SetBits(tag, 1, 1); // deblocking flag
    swf_SetBits(tag, U32(quant), 5);
    swf_SetBits(tag, 0, 1); // no extra information
}

void getregion(block_t* out, const YUV* picture, int bx, int by, int linex) {
    if (h263_simd::available()) return h263_simd::getregion(out, picture, bx, by, linex);
    h263_plain::getregion(out, picture, bx, by, linex);
}

void copyblock(int linex, YUV* dest, const block_t* b, int bx, int by) {
    if (h263_simd::available()) return h263_simd::copyblock(linex, dest, b, bx, by);
    h263_plain::copyblock(linex, dest, b, bx, by);
}

int compare_pic_oldpic(int linex, const YUV* a, const YUV* b, int bx, int by) {
    if (h263_simd::available()) return h263_simd::compare_pic_oldpic(linex, a, b, bx, by);
    return h263_plain::compare_pic_oldpic(linex, a, b, bx, by);
}

int compareregions(int linex, const block_t* b, const YUV* picture, int bx, int by) {
    if (h263_simd::available()) return h263_simd::compareregions(linex, b, picture, bx, by);
    return h263_plain::compareregions(linex, b, picture, bx, by);
}

void rgb32RowsToYuv(YUV* dest, int dstride, const unsigned char* firstRow, std::ptrdiff_t rowBytes, int width,
                    int rows) {
    const bool simd = h263_simd::available();
    // Rows go one at a time, so the plain form's flip has no effect and its sstride of 0 does not
    // matter.
    for (int r = 0; r < rows; ++r) {
        const unsigned char* s = firstRow + r * rowBytes;
        YUV* d = dest + size_t(r) * dstride;
        if (simd)
            h263_simd::rgb2yuvRow(d, s, width);
        else
            h263_plain::rgb2yuv(d, s, dstride, 0, width, 1);
    }
}

void rgb2yuv(YUV* dest, const unsigned char* src, int dstride, int sstride, int width, int height) {
    if (height < 1) return;
    // Source row r is picture row height - 1 - r: the picture read from the source's last row.
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(sstride) * 4;
    // With height 3 and sstride 10 this starts at src + 80 and steps by -40 bytes.
    rgb32RowsToYuv(dest, dstride, src + (height - 1) * rowBytes, -rowBytes, width, height);
}
