// The records of the H.263 coder: picture elements, macroblocks and VLC table rows.
#pragma once
#include <cstdint>

// One picture element. A picture is linex x padded height elements, top row first; chroma is kept
// for every element and subsampled only when a macroblock is taken out.
struct YUV {
    unsigned char y; // luma
    unsigned char u; // Cb
    unsigned char v; // Cr
};

// One macroblock: the four 8x8 luma quarters (top-left, top-right, bottom-left, bottom-right) and
// the 8x8 Cb and Cr blocks, each row-major (entry 8 i + j is row i, column j).
struct block_t {
    int y1[64];
    int y2[64];
    int y3[64];
    int y4[64];
    int u[64];
    int v[64];
};

// The six blocks of a macroblock in coding order.
inline int* blockof(block_t* b, int k) {
    int* blocks[6] = {b->y1, b->y2, b->y3, b->y4, b->u, b->v};
    return blocks[k];
}
inline const int* blockof(const block_t* b, int k) {
    return blockof(const_cast<block_t*>(b), k);
}

// One row of a VLC table: the code as '0' and '1' characters, most significant first, and the
// same code as a number, for writing it in one step.
struct huffcode {
    const char* code;
    int len;
    int index;
    unsigned value;
};

// A macroblock prepared as intra.
struct iblockdata_t {
    block_t b;              // quantised levels, zig-zag order
    block_t reconstruction; // rebuilt pixels, 0..255, raster order
    int bits;               // cost in bits
    int bx, by;
    const huffcode* ctable; // MCBPC rows indexed by CBPC
    int iframe;             // 1 in an I picture, 0 in a P picture
    uint64_t ac[6];         // per block, bit i set for each non-zero level i from position 1
};

// A macroblock prepared as inter, predicted from the previous picture with the vector (0, 0).
struct mvdblockdata_t {
    block_t b;              // quantised levels of the residual, zig-zag order
    block_t fbold;          // the prediction
    block_t reconstruction; // prediction plus rebuilt residual, 0..255
    int xindex, yindex;     // mvd_table rows of the two vector differences
    int movex, movey;       // the vector in half pels
    int bits;               // cost in bits
    int bx, by;
    uint64_t ac[6]; // per block, bit i set for each non-zero level i
};
