// SSSE3/SSE4.1 forms of the macroblock extraction, write-back and differences of h263_picture,
// used when the processor has AVX2 (which implies them); they give the same results as the plain
// forms, which tests compare them with.
#pragma once
#include "VideoEncoder/h263_types.h"

namespace h263_simd {
bool available();
void getregion(block_t* out, const YUV* picture, int bx, int by, int linex);
void copyblock(int linex, YUV* dest, const block_t* b, int bx, int by);
int compare_pic_oldpic(int linex, const YUV* a, const YUV* b, int bx, int by);
int compareregions(int linex, const block_t* b, const YUV* picture, int bx, int by);
// One row of rgb2yuv: width pixels of 4 bytes into width elements.
void rgb2yuvRow(YUV* dest, const unsigned char* src, int width);
} // namespace h263_simd

// The plain forms, for the comparison.
namespace h263_plain {
void getregion(block_t* out, const YUV* picture, int bx, int by, int linex);
void copyblock(int linex, YUV* dest, const block_t* b, int bx, int by);
int compare_pic_oldpic(int linex, const YUV* a, const YUV* b, int bx, int by);
int compareregions(int linex, const block_t* b, const YUV* picture, int bx, int by);
void rgb2yuv(YUV* dest, const unsigned char* src, int dstride, int sstride, int width, int height);
} // namespace h263_plain
