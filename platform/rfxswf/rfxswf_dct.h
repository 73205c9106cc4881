// The 8x8 transforms of the H.263 coder.
//
// A block is 64 ints, 8 rows of 8: entry 8 y + x is row y, column x. f(x, y) is the sample at row y,
// column x, and F(u, v) the coefficient at row v, column u:
//
//   F(u,v) = 1/4 a(u) a(v) sum_x sum_y f(x,y) cos((2x+1) u pi/16) cos((2y+1) v pi/16)
//   f(x,y) = 1/4 sum_u sum_v a(u) a(v) F(u,v) cos((2x+1) u pi/16) cos((2y+1) v pi/16)
//
// with a(0) = 1/sqrt(2) and a(n) = 1 otherwise. Every result is the value of the formula in real
// numbers made an integer as each transform says, so that no result depends on floating-point error: a value
// that lies on a rounding boundary (the DC term of a block whose sum is 4 modulo 8 lies exactly on one) is
// decided exactly. This holds for block entries of magnitude up to 32768.
#pragma once

// F + 0.5, truncated, in place.
void dct(int* block);
// dct then zigzag, from block into out; block unchanged.
void dctzigzag(const int* block, int* out);
// f + 0.5, rounded down (to the nearest integer, halves up), in place (so -1.3 gives -1); the
// block holds the coefficients in raster order. Decoders round the same way, so the pictures the
// coder predicts from stay those a decoder shows instead of drifting apart until the next key
// picture.
void idct(int* block);
// idct of a block whose non-zero coefficients are those at the count raster positions given (in
// any order), for a caller that knows them already.
void idct_positions(int* block, const unsigned char* nonzero, int count);

// The quantiser scaling of dct2, one per coder, so that coders running at the same time keep
// tables of their own.
struct dctquant_t {
    int quant;
    alignas(32) double scaled[64];      // the column transform divided by 2 quant
    alignas(32) float scaledSingle[64]; // the same in single precision
    dctquant_t();
};
// Makes dct2 divide by 2 quant (quant below 1 counts as 1); nothing to do when quant is the one
// the table already holds.
void preparequant(dctquant_t* table, int quant);
// out = F / (2 quant), truncated (no 0.5 added), in zig-zag order; block unchanged.
void dct2(const dctquant_t* table, const int* block, int* out);

// Raster order to zig-zag order, in place.
void zigzag(int* block);
// Zig-zag order back to raster order, in place.
void unzigzag(int* block);
// The H.263 scan: zigzag_order[k] is the raster index of scan position k.
extern const unsigned char zigzag_order[64];
