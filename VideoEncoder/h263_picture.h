// The picture level of the H.263 coder on plain buffers: geometry, colour conversion, macroblock
// extraction and write-back, the two differences and the picture header.
#pragma once
#include <cstddef>

#include "VideoEncoder/h263_types.h"
#include "rfxswf/rfxswf.h"

// Width or height rounded up to a multiple of 16.
inline int h263_padded(int size) {
    return (size + 15) & ~15;
}

// q = 31 - quality * 30 / 100 (truncating), limited to 1..31.
int h263_quantizer(int quality);

// Converts bottom-up 4-byte pixels (B, G, R, unused) into the top-down picture dest: source row r
// becomes row height - 1 - r. Only width x height elements are written.
void rgb2yuv(YUV* dest, const unsigned char* src, int dstride, int sstride, int width, int height);
// RGB32 rows to YUV, the one conversion that rgb2yuv and the coder use: rows rows of width
// pixels, picture row r (at dest + r x dstride elements) from the source row at
// firstRow + r x rowBytes, rowBytes negative for rows that run upwards in memory (a bottom-up
// frame read from its top row).
void rgb32RowsToYuv(YUV* dest, int dstride, const unsigned char* firstRow, std::ptrdiff_t rowBytes, int width,
                    int rows);

// Takes macroblock (bx, by) out of a picture: luma as it is, chroma as the truncated mean of each
// 2 x 2 group of elements. It is also the prediction of an inter macroblock: the coder uses only
// the vector (0, 0), so no extraction at other vectors is offered.
void getregion(block_t* out, const YUV* picture, int bx, int by, int linex);
// Copies the 16 x 16 elements of macroblock (bx, by) from src to dest.
void copyregion(int linex, YUV* dest, const YUV* src, int bx, int by);
// Writes a block into macroblock (bx, by), each chroma value over its 2 x 2 elements.
void copyblock(int linex, YUV* dest, const block_t* b, int bx, int by);

// Differences of macroblock (bx, by), sumY + sumC / 4: between two pictures, and between a block
// and a picture.
int compare_pic_oldpic(int linex, const YUV* a, const YUV* b, int bx, int by);
int compareregions(int linex, const block_t* b, const YUV* picture, int bx, int by);
// a -= b, all 384 entries.
void yuvdiff(block_t* a, const block_t* b);

// The picture header: start code, version 0, temporal reference, size, type (0 intra, 1 inter),
// deblocking flag 1, quantiser and no extra information.
void writeHeader(TAG* tag, int width, int height, unsigned frame, int quant, int type);
