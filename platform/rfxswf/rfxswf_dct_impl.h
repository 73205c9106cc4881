// The transforms with the choice of their floating-point passes made by the caller: the AVX2
// form or the baseline one. The public functions choose by the processor; tests run both.
#pragma once
#include "rfxswf/rfxswf_dct.h"

namespace dct_impl {
void dct(int* block, bool avx2);
// dct of block into dest (which may be block), in zig-zag order when zigzagged is set.
void dctzigzag(const int* block, int* dest, bool zigzagged, bool avx2);
void idct(int* block, bool avx2);
void idct_positions(int* block, const unsigned char* nonzero, int count, bool avx2);
void dct2(const dctquant_t* table, const int* block, int* out, bool avx2);
} // namespace dct_impl
