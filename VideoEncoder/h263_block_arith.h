// The element-wise arithmetic of the coder's 8x8 blocks, in AVX2 where the processor has it and
// plainly otherwise (avx2 chooses; tests run both); both forms give the same integers.
#pragma once

namespace h263_arith {

bool haveAvx2();

// levels = coefficients / (2 quant) in single precision, truncated, clamped to -127..127 (64).
void quantize64(const int* coefficients, int* levels, int quant, bool avx2 = haveAvx2());
// Every value of n (a multiple of 8) clamped to lo..hi, in place.
void clampAll(int* values, int n, int lo, int hi, bool avx2 = haveAvx2());
// out = a - b over n values (a multiple of 8).
void subtract(const int* a, const int* b, int* out, int n, bool avx2 = haveAvx2());
// r = clamp(r + p, 0, 255) over n values (a multiple of 8).
void addClamped(int* r, const int* p, int n, bool avx2 = haveAvx2());
// The sum of the 64 values, and the sum of |value - c| where c is that sum / 64 rounded to the
// nearest (halves away from zero).
void sumAndSpread(const int* values, int* sum, int* spread, bool avx2 = haveAvx2());

} // namespace h263_arith
