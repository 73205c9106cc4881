/*
 * Runs the element-wise steps of block coding over int arrays: dividing transform coefficients
 * into levels, clamping, taking differences, adding a prediction back and measuring a block's
 * spread. Each public function takes the AVX2 or the scalar loop as its avx2 argument says, and
 * the results must agree, so a change to one form needs its counterpart. The target attribute
 * enables AVX2 for the marked functions alone, which may therefore run only where the processor
 * has it. Apart from the cached processor check, no state outlives a call.
 */
#include "VideoEncoder/h263_block_arith.h"

#include <cstdlib>
#include <immintrin.h>

#define ORV_AVX2 __attribute__((target("avx2")))

namespace h263_arith {
namespace {

inline int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Division truncates toward zero, so a negative sum is rounded as its mirror image: 96 gives 128 /
// 64 = 2 and -96 gives -2, where (-96 + 32) / 64 would give -1.
int centre(int sum) {
    return sum >= 0 ? (sum + 32) / 64 : -((-sum + 32) / 64);
}

ORV_AVX2 inline __m256i load(const int* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ORV_AVX2 inline void store(int* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Folds eight lanes to four, then two, then one; 0x4E swaps the 64-bit halves and 0xB1 the
// neighbours within each half.
ORV_AVX2 inline int horizontal(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}

// The same single-precision quotient as the plain form: int to float is exact below 2^24, and
// the division and the truncation are those of the scalar instructions.
ORV_AVX2 void quantizeAvx2(const int* c, int* l, int quant) {
    const __m256 div = _mm256_set1_ps(float(2 * quant));
    const __m256i lo = _mm256_set1_epi32(-127), hi = _mm256_set1_epi32(127);
    for (int i = 0; i < 64; i += 8) {
        // With quant 5 the divisor is 10: -37 gives -3.7 and truncates to -3, and 1500 gives 150,
        // which the next step limits to 127.
        __m256i v = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(load(c + i)), div));
        store(l + i, _mm256_max_epi32(_mm256_min_epi32(v, hi), lo));
    }
}

ORV_AVX2 void clampAllAvx2(int* v, int n, int low, int high) {
    const __m256i lo = _mm256_set1_epi32(low), hi = _mm256_set1_epi32(high);
    // Eight values go at a time with no scalar tail, so a count such as 12 would read and write up
    // to element 15.
    for (int i = 0; i < n; i += 8)
        store(v + i, _mm256_max_epi32(_mm256_min_epi32(load(v + i), hi), lo));
}

ORV_AVX2 void subtractAvx2(const int* a, const int* b, int* out, int n) {
    for (int i = 0; i < n; i += 8)
        store(out + i, _mm256_sub_epi32(load(a + i), load(b + i)));
}

ORV_AVX2 void addClampedAvx2(int* r, const int* p, int n) {
    const __m256i lo = _mm256_setzero_si256(), hi = _mm256_set1_epi32(255);
    for (int i = 0; i < n; i += 8)
        store(r + i, _mm256_max_epi32(_mm256_min_epi32(_mm256_add_epi32(load(r + i), load(p + i)), hi), lo));
}

ORV_AVX2 void sumAndSpreadAvx2(const int* v, int* sum, int* spread) {
    __m256i s = _mm256_setzero_si256();
    for (int i = 0; i < 64; i += 8)
        s = _mm256_add_epi32(s, load(v + i));
    *sum = horizontal(s);
    const __m256i c = _mm256_set1_epi32(centre(*sum));
    __m256i d = _mm256_setzero_si256();
    for (int i = 0; i < 64; i += 8)
        d = _mm256_add_epi32(d, _mm256_abs_epi32(_mm256_sub_epi32(load(v + i), c)));
    *spread = horizontal(d);
}

} // namespace

bool haveAvx2() {
    // The static is set on the first call only, which keeps the default argument of the public
    // functions cheap.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

void quantize64(const int* __restrict coefficients, int* __restrict levels, int quant, bool avx2) {
    if (avx2) return quantizeAvx2(coefficients, levels, quant);
    // Single precision divides exactly enough: a quotient of integers below 2^24 is never rounded
    // onto an integer it is not, so its truncation is that of the exact quotient (and of the product
    // with the double 1 / (2 quant), for every value a transform gives).
    const float div = float(2 * quant);
    for (int i = 0; i < 64; ++i)
        levels[i] = clamp(int(float(coefficients[i]) / div), -127, 127);
}

void clampAll(int* values, int n, int lo, int hi, bool avx2) {
    if (avx2) return clampAllAvx2(values, n, lo, hi);
    for (int i = 0; i < n; ++i)
        values[i] = clamp(values[i], lo, hi);
}

void subtract(const int* __restrict a, const int* __restrict b, int* __restrict out, int n, bool avx2) {
    if (avx2) return subtractAvx2(a, b, out, n);
    for (int i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void addClamped(int* __restrict r, const int* __restrict p, int n, bool avx2) {
    if (avx2) return addClampedAvx2(r, p, n);
    for (int i = 0; i < n; ++i)
        r[i] = clamp(r[i] + p[i], 0, 255);
}

void sumAndSpread(const int* values, int* sum, int* spread, bool avx2) {
    if (avx2) return sumAndSpreadAvx2(values, sum, spread);
    int s = 0;
    for (int i = 0; i < 64; ++i)
        s += values[i];
    const int c = centre(s);
    int d = 0;
    for (int i = 0; i < 64; ++i)
        d += std::abs(values[i] - c);
    *sum = s;
    *spread = d;
}

} // namespace h263_arith
