// The transform passes in AVX2 and FMA. The basis rows are even or odd about their middle
// (basis[u][7 - x] = (-1)^u basis[u][x]), so each pass sums half the products: sums and
// differences of mirrored samples feed the even and the odd rows.
#include <immintrin.h>

#include "rfxswf/rfxswf_dct_kernels.h"

#define ORV_AVX2 __attribute__((target("avx2,fma")))

namespace dct_kernels {
namespace {

// The integers of four values by the rule, and their four unsure bits.
ORV_AVX2 inline unsigned integerParts4(__m256d s, Rule rule, int* out) {
    const __m256d tolerance = _mm256_set1_pd(kTolerance);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    __m256d r = _mm256_round_pd(s, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d near = _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(s, r), magnitude), tolerance, _CMP_LT_OQ);
    __m256d t;
    if (rule == kFloor) {
        t = _mm256_round_pd(s, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    } else {
        near = _mm256_and_pd(near, _mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_NEQ_OQ));
        t = _mm256_round_pd(s, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(t));
    return unsigned(_mm256_movemask_pd(near));
}

ORV_AVX2 inline __m256d load4(const int* p) {
    return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ORV_AVX2 inline __m256d reversed(__m256d v) {
    return _mm256_permute4x64_pd(v, 0x1B);
}

// The even and odd columns of the basis, four x at a time: even[x] = (b[0][x], b[2][x], b[4][x],
// b[6][x]), odd[x] = (b[1][x], b[3][x], b[5][x], b[7][x]).
struct Halves {
    alignas(32) double even[4][4];
    alignas(32) double odd[4][4];
    Halves() {
        const Basis& b = basis();
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k) {
                even[x][k] = b.c[8 * (2 * k) + x];
                odd[x][k] = b.c[8 * (2 * k + 1) + x];
            }
    }
};
const Halves& halves() {
    static const Halves h;
    return h;
}

} // namespace

ORV_AVX2 uint64_t forwardAvx2(const double* left, const int* in, double add, Rule rule, int* out) {
    const Halves& hv = halves();
    // Rows: r[2y] holds outputs u = 0, 2, 4, 6 of row y, r[2y + 1] u = 1, 3, 5, 7.
    __m256d r[16];
    for (int y = 0; y < 8; ++y) {
        __m256d lo = load4(in + 8 * y), hi = reversed(load4(in + 8 * y + 4));
        alignas(32) double sd[8];
        _mm256_store_pd(sd, _mm256_add_pd(lo, hi));
        _mm256_store_pd(sd + 4, _mm256_sub_pd(lo, hi));
        __m256d e = _mm256_mul_pd(_mm256_broadcast_sd(sd), _mm256_load_pd(hv.even[0]));
        __m256d o = _mm256_mul_pd(_mm256_broadcast_sd(sd + 4), _mm256_load_pd(hv.odd[0]));
        for (int x = 1; x < 4; ++x) {
            e = _mm256_fmadd_pd(_mm256_broadcast_sd(sd + x), _mm256_load_pd(hv.even[x]), e);
            o = _mm256_fmadd_pd(_mm256_broadcast_sd(sd + 4 + x), _mm256_load_pd(hv.odd[x]), o);
        }
        r[2 * y] = e;
        r[2 * y + 1] = o;
    }
    // Columns: sums and differences of mirrored rows feed the even and odd output rows.
    __m256d sum[8], diff[8];
    for (int y = 0; y < 4; ++y)
        for (int h = 0; h < 2; ++h) {
            sum[2 * y + h] = _mm256_add_pd(r[2 * y + h], r[2 * (7 - y) + h]);
            diff[2 * y + h] = _mm256_sub_pd(r[2 * y + h], r[2 * (7 - y) + h]);
        }
    uint64_t unsure = 0;
    for (int v = 0; v < 8; ++v) {
        const __m256d* src = v % 2 ? diff : sum;
        __m256d a0 = _mm256_set1_pd(add), a1 = a0;
        for (int y = 0; y < 4; ++y) {
            __m256d c = _mm256_broadcast_sd(left + 8 * v + y);
            a0 = _mm256_fmadd_pd(c, src[2 * y], a0);
            a1 = _mm256_fmadd_pd(c, src[2 * y + 1], a1);
        }
        // (u0 u2 u4 u6), (u1 u3 u5 u7) -> (u0 u1 u2 u3), (u4 u5 u6 u7)
        __m256d t0 = _mm256_unpacklo_pd(a0, a1), t1 = _mm256_unpackhi_pd(a0, a1);
        unsure |= uint64_t(integerParts4(_mm256_permute2f128_pd(t0, t1, 0x20), rule, out + 8 * v)) << (8 * v);
        unsure |= uint64_t(integerParts4(_mm256_permute2f128_pd(t0, t1, 0x31), rule, out + 8 * v + 4))
                  << (8 * v + 4);
    }
    return unsure;
}

ORV_AVX2 uint64_t inverseAvx2(const int* in, int* out) {
    const Basis& b = basis();
    alignas(32) double f[64];
    for (int i = 0; i < 64; i += 4)
        _mm256_store_pd(f + i, load4(in + i));
    // Rows: r[2v] holds x = 0..3 of row v, r[2v + 1] x = 4..7.
    __m256d r[16];
    for (int v = 0; v < 8; ++v) {
        __m256d e = _mm256_mul_pd(_mm256_broadcast_sd(f + 8 * v), _mm256_load_pd(b.c));
        __m256d o = _mm256_mul_pd(_mm256_broadcast_sd(f + 8 * v + 1), _mm256_load_pd(b.c + 8));
        for (int u = 2; u < 8; u += 2) {
            e = _mm256_fmadd_pd(_mm256_broadcast_sd(f + 8 * v + u), _mm256_load_pd(b.c + 8 * u), e);
            o = _mm256_fmadd_pd(_mm256_broadcast_sd(f + 8 * v + u + 1), _mm256_load_pd(b.c + 8 * (u + 1)), o);
        }
        r[2 * v] = _mm256_add_pd(e, o);
        r[2 * v + 1] = reversed(_mm256_sub_pd(e, o));
    }
    // Columns: the even rows v give the sum of output rows y and 7 - y, the odd ones their
    // difference.
    const __m256d half = _mm256_set1_pd(0.5);
    uint64_t unsure = 0;
    for (int y = 0; y < 4; ++y) {
        __m256d e0 = half, e1 = half, o0 = _mm256_setzero_pd(), o1 = o0;
        for (int v = 0; v < 8; v += 2) {
            __m256d ce = _mm256_broadcast_sd(b.c + 8 * v + y),
                    co = _mm256_broadcast_sd(b.c + 8 * (v + 1) + y);
            e0 = _mm256_fmadd_pd(ce, r[2 * v], e0);
            e1 = _mm256_fmadd_pd(ce, r[2 * v + 1], e1);
            o0 = _mm256_fmadd_pd(co, r[2 * (v + 1)], o0);
            o1 = _mm256_fmadd_pd(co, r[2 * (v + 1) + 1], o1);
        }
        int top = 8 * y, bottom = 8 * (7 - y);
        unsure |= uint64_t(integerParts4(_mm256_add_pd(e0, o0), kFloor, out + top)) << top;
        unsure |= uint64_t(integerParts4(_mm256_add_pd(e1, o1), kFloor, out + top + 4)) << (top + 4);
        unsure |= uint64_t(integerParts4(_mm256_sub_pd(e0, o0), kFloor, out + bottom)) << bottom;
        unsure |= uint64_t(integerParts4(_mm256_sub_pd(e1, o1), kFloor, out + bottom + 4)) << (bottom + 4);
    }
    return unsure;
}

ORV_AVX2 uint64_t sparseInverseAvx2(const int* in, const unsigned char* nonzero, int count, int* out) {
    const Basis& b = basis();
    __m256d s[16];
    for (auto& v : s)
        v = _mm256_set1_pd(0.5);
    for (int n = 0; n < count; ++n) {
        __m256d c = _mm256_set1_pd(double(in[nonzero[n]]));
        const double* w = b.w[nonzero[n]];
        for (int j = 0; j < 16; ++j)
            s[j] = _mm256_fmadd_pd(c, _mm256_load_pd(w + 4 * j), s[j]);
    }
    uint64_t unsure = 0;
    for (int j = 0; j < 16; ++j)
        unsure |= uint64_t(integerParts4(s[j], kFloor, out + 4 * j)) << (4 * j);
    return unsure;
}

ORV_AVX2 int absSumAvx2(const int* in) {
    __m256i s = _mm256_setzero_si256();
    for (int i = 0; i < 64; i += 8)
        s = _mm256_add_epi32(s,
                             _mm256_abs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))));
    __m128i h = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    h = _mm_add_epi32(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_add_epi32(h, _mm_shuffle_epi32(h, 0xB1));
    return _mm_cvtsi128_si32(h);
}

ORV_AVX2 bool allEqualAvx2(const int* in) {
    const __m256i first = _mm256_set1_epi32(in[0]);
    __m256i differ = _mm256_setzero_si256();
    for (int i = 0; i < 64; i += 8)
        differ = _mm256_or_si256(
            differ, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), first));
    return _mm256_testz_si256(differ, differ) != 0;
}

namespace {

// An 8x8 transpose of eight rows of eight floats.
ORV_AVX2 inline void transpose8(__m256 r[8]) {
    __m256 t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}

// out[k] = sum over y of m[8 k + y] in[y], k = 0..7, for a matrix whose row k is even or odd about
// its middle as k is: the sums and differences of mirrored inputs feed the even and odd rows.
ORV_AVX2 inline void pass(const float* m, const __m256 in[8], __m256 add, __m256 out[8]) {
    __m256 sum[4], diff[4];
    for (int y = 0; y < 4; ++y) {
        sum[y] = _mm256_add_ps(in[y], in[7 - y]);
        diff[y] = _mm256_sub_ps(in[y], in[7 - y]);
    }
    for (int k = 0; k < 8; ++k) {
        const __m256* src = k % 2 ? diff : sum;
        __m256 a = add;
        for (int y = 0; y < 4; ++y)
            a = _mm256_fmadd_ps(_mm256_broadcast_ss(m + 8 * k + y), src[y], a);
        out[k] = a;
    }
}

} // namespace

ORV_AVX2 bool forwardFloatAvx2(const float* left, const float* basis, const int* in, float add, int* out,
                               uint64_t* unsure) {
    __m256i rows[8];
    __m256i big = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi32(kFloatRange);
    for (int y = 0; y < 8; ++y) {
        rows[y] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * y));
        big = _mm256_or_si256(big, _mm256_cmpgt_epi32(_mm256_abs_epi32(rows[y]), limit));
    }
    if (!_mm256_testz_si256(big, big)) return false;
    __m256 f[8], t[8];
    for (int y = 0; y < 8; ++y)
        f[y] = _mm256_cvtepi32_ps(rows[y]);
    pass(left, f, _mm256_setzero_ps(), t);  // t[v] lane x: sum over y of left[v][y] f[y][x]
    transpose8(t);                          // t[x] lane v
    pass(basis, t, _mm256_set1_ps(add), f); // f[u] lane v: the outputs (v, u)
    transpose8(f);                          // f[v] lane u
    const __m256 tolerance = _mm256_set1_ps(kFloatTolerance);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    uint64_t near = 0;
    for (int v = 0; v < 8; ++v) {
        __m256 r = _mm256_round_ps(f[v], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        __m256 close = _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(f[v], r), magnitude), tolerance, _CMP_LT_OQ);
        close = _mm256_and_ps(close, _mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_NEQ_OQ));
        near |= uint64_t(unsigned(_mm256_movemask_ps(close))) << (8 * v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * v), _mm256_cvttps_epi32(f[v]));
    }
    *unsure = near;
    return true;
}

ORV_AVX2 double weightedSumAvx2(const double* w, const int* in) {
    __m256d a = _mm256_setzero_pd(), b = _mm256_setzero_pd();
    for (int j = 0; j < 64; j += 8) {
        a = _mm256_fmadd_pd(_mm256_load_pd(w + j), load4(in + j), a);
        b = _mm256_fmadd_pd(_mm256_load_pd(w + j + 4), load4(in + j + 4), b);
    }
    a = _mm256_add_pd(a, b);
    __m128d h = _mm_add_pd(_mm256_castpd256_pd128(a), _mm256_extractf128_pd(a, 1));
    return _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
}

} // namespace dct_kernels
