#include "rfxswf/rfxswf_dct.h"

#include <cmath>
#include <immintrin.h>

#include "rfxswf/rfxswf_dct_exact.h"

// The transforms run as two passes of 8x8 matrix products in double precision. For block entries
// up to 32768 the result differs from the exact value by far less than kTolerance, so a value that
// is farther than that from a truncation boundary truncates as the exact value would; the few that
// are closer are decided exactly (rfxswf_dct_exact).

const unsigned char zigzag_order[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

const double kTolerance = 1e-6;

// The truncation rules: toward zero (dct, dct2) or down (idct).
enum Rule { kTruncate, kFloor };

// basis[u][x] = 1/2 a(u) cos((2x+1) u pi/16); its transpose; and for the sparse inverse the
// weight of each coefficient k = 8 v + u at each sample xy = 8 y + x: basis[u][x] basis[v][y].
struct Basis {
    alignas(32) double c[64];
    alignas(32) double t[64];
    alignas(32) double w[64][64];
    Basis() {
        const long double pi = 3.141592653589793238462643383279502884L;
        long double e[64];
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x) {
                long double a = u ? 0.5L : 0.5L / std::sqrt(2.0L);
                e[8 * u + x] = a * std::cos((2 * x + 1) * u * pi / 16);
                c[8 * u + x] = double(e[8 * u + x]);
                t[8 * x + u] = c[8 * u + x];
            }
        for (int k = 0; k < 64; ++k)
            for (int xy = 0; xy < 64; ++xy)
                w[k][xy] = double(e[8 * (k % 8) + xy % 8] * e[8 * (k / 8) + xy / 8]);
    }
};

const Basis& basis() {
    static const Basis b;
    return b;
}

// Round to nearest for |x| below 2^51, without a library call.
inline double nearest(double x) {
    const double magic = 6755399441055744.0; // 1.5 * 2^52
    return (x + magic) - magic;
}

// Makes integers of approximations s (in place as out) of exact values by the rule, and marks in
// the returned bit set the ones too near a boundary for s to decide. Truncation needs no care at
// 0: it gives 0 on both sides.
template <Rule rule> inline uint64_t integerParts(const double* s, int* out) {
    uint64_t unsure = 0;
    for (int i = 0; i < 64; ++i) {
        double r = nearest(s[i]);
        double gap = s[i] - r;
        bool near = (rule == kFloor || r != 0) && gap < kTolerance && gap > -kTolerance;
        unsure |= uint64_t(near) << i;
        int t = int(s[i]);
        out[i] = rule == kFloor && double(t) > s[i] ? t - 1 : t;
    }
    return unsure;
}

// out = left * in * right for 8x8 matrices, then plus add, made integers by the rule; the baseline
// form. The AVX2 form below gives the same results: every value either lies beyond the tolerance
// from a boundary, where both decide alike, or is marked unsure and decided exactly.
template <Rule rule>
uint64_t denseKernel(const double* left, const int* in, const double* right, double add, int* out) {
    alignas(32) double f[64], r[64], s[64];
    for (int i = 0; i < 64; ++i)
        f[i] = in[i];
    for (int y = 0; y < 8; ++y) {
        double acc[8] = {};
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                acc[u] += f[8 * y + x] * right[8 * x + u];
        for (int u = 0; u < 8; ++u)
            r[8 * y + u] = acc[u];
    }
    for (int v = 0; v < 8; ++v) {
        double acc[8] = {};
        for (int y = 0; y < 8; ++y)
            for (int u = 0; u < 8; ++u)
                acc[u] += left[8 * v + y] * r[8 * y + u];
        for (int u = 0; u < 8; ++u)
            s[8 * v + u] = acc[u] + add;
    }
    return integerParts<rule>(s, out);
}

// The inverse from a few coefficients: the sum of their weighted basis pictures, plus 0.5,
// rounded down.
uint64_t sparseKernel(const int* coefficients, const unsigned char* nonzero, int count, int* out) {
    const Basis& b = basis();
    alignas(32) double s[64];
    for (int i = 0; i < 64; ++i)
        s[i] = 0.5;
    for (int n = 0; n < count; ++n) {
        double c = coefficients[nonzero[n]];
        const double* w = b.w[nonzero[n]];
        for (int i = 0; i < 64; ++i)
            s[i] += c * w[i];
    }
    return integerParts<kFloor>(s, out);
}

#define ORV_AVX2 __attribute__((target("avx2,fma")))

// integerParts for four values; returns their four unsure bits.
template <Rule rule> ORV_AVX2 inline unsigned integerParts4(__m256d s, int* out) {
    const __m256d tolerance = _mm256_set1_pd(kTolerance);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    __m256d r = _mm256_round_pd(s, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d near = _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(s, r), magnitude), tolerance, _CMP_LT_OQ);
    if (rule == kTruncate) near = _mm256_and_pd(near, _mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    __m256d t = rule == kFloor ? _mm256_round_pd(s, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)
                               : _mm256_round_pd(s, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(t));
    return unsigned(_mm256_movemask_pd(near));
}

template <Rule rule>
ORV_AVX2 uint64_t denseKernelAvx2(const double* left, const int* in, const double* right, double add,
                                  int* out) {
    // Four rows (or four outputs) at a time keep eight independent sums in flight.
    alignas(32) double f[64], r[64];
    for (int i = 0; i < 64; i += 4)
        _mm256_store_pd(f + i, _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    for (int y = 0; y < 8; y += 4) {
        __m256d a[8];
        for (auto& v : a)
            v = _mm256_setzero_pd();
        for (int x = 0; x < 8; ++x) {
            __m256d lo = _mm256_load_pd(right + 8 * x), hi = _mm256_load_pd(right + 8 * x + 4);
            for (int k = 0; k < 4; ++k) {
                __m256d c = _mm256_broadcast_sd(f + 8 * (y + k) + x);
                a[2 * k] = _mm256_fmadd_pd(c, lo, a[2 * k]);
                a[2 * k + 1] = _mm256_fmadd_pd(c, hi, a[2 * k + 1]);
            }
        }
        for (int k = 0; k < 4; ++k) {
            _mm256_store_pd(r + 8 * (y + k), a[2 * k]);
            _mm256_store_pd(r + 8 * (y + k) + 4, a[2 * k + 1]);
        }
    }
    uint64_t unsure = 0;
    for (int v = 0; v < 8; v += 4) {
        __m256d a[8];
        for (auto& x : a)
            x = _mm256_set1_pd(add);
        for (int y = 0; y < 8; ++y) {
            __m256d lo = _mm256_load_pd(r + 8 * y), hi = _mm256_load_pd(r + 8 * y + 4);
            for (int k = 0; k < 4; ++k) {
                __m256d c = _mm256_broadcast_sd(left + 8 * (v + k) + y);
                a[2 * k] = _mm256_fmadd_pd(c, lo, a[2 * k]);
                a[2 * k + 1] = _mm256_fmadd_pd(c, hi, a[2 * k + 1]);
            }
        }
        for (int k = 0; k < 4; ++k) {
            int at = 8 * (v + k);
            unsure |= uint64_t(integerParts4<rule>(a[2 * k], out + at)) << at;
            unsure |= uint64_t(integerParts4<rule>(a[2 * k + 1], out + at + 4)) << (at + 4);
        }
    }
    return unsure;
}

ORV_AVX2 uint64_t sparseKernelAvx2(const int* coefficients, const unsigned char* nonzero, int count,
                                   int* out) {
    const Basis& b = basis();
    __m256d s[16];
    for (auto& v : s)
        v = _mm256_set1_pd(0.5);
    for (int n = 0; n < count; ++n) {
        __m256d c = _mm256_set1_pd(double(coefficients[nonzero[n]]));
        const double* w = b.w[nonzero[n]];
        for (int j = 0; j < 16; ++j)
            s[j] = _mm256_fmadd_pd(c, _mm256_load_pd(w + 4 * j), s[j]);
    }
    uint64_t unsure = 0;
    for (int j = 0; j < 16; ++j)
        unsure |= uint64_t(integerParts4<kFloor>(s[j], out + 4 * j)) << (4 * j);
    return unsure;
}

bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

template <Rule rule>
uint64_t dense(const double* left, const int* in, const double* right, double add, int* out) {
    return haveAvx2() ? denseKernelAvx2<rule>(left, in, right, add, out)
                      : denseKernel<rule>(left, in, right, add, out);
}

uint64_t sparse(const int* coefficients, const unsigned char* nonzero, int count, int* out) {
    return haveAvx2() ? sparseKernelAvx2(coefficients, nonzero, count, out)
                      : sparseKernel(coefficients, nonzero, count, out);
}

template <class F> inline void forEachBit(uint64_t bits, F f) {
    while (bits) {
        int i = __builtin_ctzll(bits);
        bits &= bits - 1;
        f(i);
    }
}

// The forward coefficients (0,0), (4,0), (0,4) and (4,4) are rational, an eighth of a signed sum
// of the samples (cos((2x+1) 4 pi/16) is +-1/sqrt 2), so they are computed in integers and never
// need a second look; sums[k] is 8 F at raster index kRational[k].
const int kRational[4] = {0, 4, 32, 36};
const uint64_t kRationalBits = 1ull | 1ull << 4 | 1ull << 32 | 1ull << 36;

inline void rationalSums(const int* f, int sums[4]) {
    static const int sign[8] = {1, -1, -1, 1, 1, -1, -1, 1};
    int all = 0, byX = 0, byY = 0, both = 0;
    for (int y = 0; y < 8; ++y) {
        int row = 0, signedRow = 0;
        for (int x = 0; x < 8; ++x) {
            row += f[8 * y + x];
            signedRow += sign[x] * f[8 * y + x];
        }
        all += row;
        byX += signedRow;
        byY += sign[y] * row;
        both += sign[y] * signedRow;
    }
    sums[0] = all;
    sums[1] = byX;
    sums[2] = byY;
    sums[3] = both;
}

// Up to this many coefficients the inverse adds basis pictures instead of the two matrix passes.
const int kSparseLimit = 6;

} // namespace

void dct(int* block) {
    const Basis& b = basis();
    alignas(32) int out[64];
    uint64_t unsure = dense<kTruncate>(b.c, block, b.t, 0.5, out) & ~kRationalBits;
    forEachBit(unsure, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, false, c);
        out[i] = dct_exact::quotient(c, 16, 32, false);
    });
    int sums[4];
    rationalSums(block, sums);
    for (int k = 0; k < 4; ++k)
        out[kRational[k]] = (sums[k] + 4) / 8; // trunc(F + 0.5)
    for (int i = 0; i < 64; ++i)
        block[i] = out[i];
}

void idct(int* block) {
    unsigned char nonzero[64];
    int count = 0;
    for (int i = 0; i < 64; ++i)
        if (block[i]) nonzero[count++] = static_cast<unsigned char>(i);
    if (count == 0) return; // 0.5 everywhere, rounded down
    if (count == 1 && nonzero[0] == 0) {
        // DC / 8 + 0.5 rounded down, in integers
        int v = block[0] + 4;
        v = v >= 0 ? v / 8 : -((-v + 7) / 8);
        for (int i = 0; i < 64; ++i)
            block[i] = v;
        return;
    }
    const Basis& b = basis();
    alignas(32) int out[64];
    uint64_t unsure =
        count <= kSparseLimit ? sparse(block, nonzero, count, out) : dense<kFloor>(b.t, block, b.c, 0.5, out);
    forEachBit(unsure, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, true, c);
        out[i] = dct_exact::quotient(c, 16, 32, true);
    });
    for (int i = 0; i < 64; ++i)
        block[i] = out[i];
}

dctquant_t::dctquant_t() : quant(0), scaled{} {
    preparequant(this, 1);
}

void preparequant(dctquant_t* table, int quant) {
    if (quant < 1) quant = 1;
    if (table->quant == quant) return;
    const Basis& b = basis();
    for (int i = 0; i < 64; ++i)
        table->scaled[i] = b.c[i] / (2 * quant);
    table->quant = quant;
}

void dct2(const dctquant_t* table, const int* block, int* out) {
    const Basis& b = basis();
    alignas(32) int q[64];
    uint64_t unsure = dense<kTruncate>(table->scaled, block, b.t, 0.0, q) & ~kRationalBits;
    forEachBit(unsure, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, false, c);
        q[i] = dct_exact::quotient(c, 0, 64 * int64_t(table->quant), false);
    });
    int sums[4];
    rationalSums(block, sums);
    for (int k = 0; k < 4; ++k) // trunc(F / (2 quant))
        q[kRational[k]] = sums[k] / (16 * table->quant);
    for (int k = 0; k < 64; ++k)
        out[k] = q[zigzag_order[k]];
}

void zigzag(int* block) {
    int t[64];
    for (int k = 0; k < 64; ++k)
        t[k] = block[zigzag_order[k]];
    for (int k = 0; k < 64; ++k)
        block[k] = t[k];
}

void unzigzag(int* block) {
    int t[64];
    for (int k = 0; k < 64; ++k)
        t[zigzag_order[k]] = block[k];
    for (int k = 0; k < 64; ++k)
        block[k] = t[k];
}
