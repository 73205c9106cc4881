// The block layer of the H.263 coder: quantisation, coded block patterns, coefficient coding and
// the transforms over the six blocks of a macroblock. Levels are in zig-zag order, position 0 the
// DC; pixels and residuals in raster order.
#pragma once
#include <cstdint>

class BitRun;

#include "VideoEncoder/h263_types.h"
#include "rfxswf/rfxswf.h"
#include "rfxswf/rfxswf_dct.h"

// Writes the code of one row, one bit per character ('0' gives 0, any other 1); returns its length.
int codehuffman(TAG* tag, const huffcode* table, int row);

// 1 when one of the levels from position 1 (intra) or 0 (inter) on is non-zero.
int hascoefficients(const int* levels, int intra);
// CBPY = 8 Y1 + 4 Y2 + 2 Y3 + Y4 and CBPC = 2 U + V, a term 1 for each coded block.
void getblockpatterns(const block_t* b, int intra, int* cbpy, int* cbpc);

// The same work for a macroblock whose level masks are known: bit i of ac[k] set for each
// non-zero level i of block k from position 1 (intra) or 0 (inter) on. The macroblock coder
// takes them once per macroblock instead of once per use.
struct levelmasks_t {
    uint64_t ac[6];
};
void getlevelmasks(const block_t* b, int intra, levelmasks_t* masks);
void patternsofmasks(const levelmasks_t* masks, int* cbpy, int* cbpc);
int coefbitsmasked(const int* levels, uint64_t ac, int intra);
int encodemasked(TAG* tag, const int* levels, uint64_t ac, int intra, int coded);
// The same two into a run of bits gathered for the tag (h263_bitrun.h).
int codehuffman(BitRun& run, const huffcode* table, int row);
int encodemasked(BitRun& run, const int* levels, uint64_t ac, int intra, int coded);
void rebuildmasked(const int* levels, uint64_t ac, int quant, int intra, int* out);

// Intra: the DC level is DC / 8 (0 becomes 1, 128 becomes 255, above 254 becomes 254); from
// position 1 (intra) or 0 (inter) the coefficient / (2 quant), truncated, clamped to -127..127.
void quantize8x8(const int* coefficients, int* levels, int quant, int intra);
void quantize(const block_t* coefficients, block_t* levels, int quant, int intra);
// In place: intra DC level x 8 (255 gives 1024); other levels quant (2|l| + 1), less 1 for an even
// quant, with the level's sign, clamped to -2048..2047.
void dequantize8x8(int* block, int quant, int intra);

// Writes one block (the INTRADC first for intra) and returns the bits written; coded is the
// block's pattern bit.
int encode8x8(TAG* tag, const int* levels, int intra, int coded);
// The bits encode8x8 writes for the block.
int coefbits8x8(const int* levels, int intra);

// The intra levels of one block of pixels: dct, zigzag and quantize8x8 (intra), pixels unchanged.
void intralevels8x8(const int* pixels, int* levels, int quant);
// dct then zigzag on each block, in place.
void dodct(block_t* b);
// Intra: dodct on source (changing it) and quantize into levels. Inter: dct2 of each block with the
// coder's table prepared for quant (source unchanged), levels clamped to -127..127.
void dodctandquant(block_t* source, block_t* levels, int quant, int intra, dctquant_t* table);
// The pixels (or residual) a decoder rebuilds from one block's levels: dequantize8x8, zig-zag to
// raster order and idct in one pass, into out.
void rebuild8x8(const int* levels, int quant, int intra, int* out);
// For each block, levels from zig-zag to raster order, then idct, in place.
void doidct(block_t* b);
// Every value clamped to 0..255.
void clipblock(block_t* b);
