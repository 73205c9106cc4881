/*
 * Turns a row of planar YUV into blue, green, red, 0 pixels in two loops that share one integer
 * formula, so a pixel comes out the same whichever loop reaches it. The first takes 16 pixels a
 * step in 16-bit lanes, the second takes the 8 that may remain in 32-bit lanes, and the caller
 * finishes the rest from the returned count. The target attribute lets these functions use AVX2
 * whatever the build's general settings, so HaveAvx2 must have returned true before the row
 * function is called.
 */
#include "dshow/filters/colorconvert_simd.h"

#include <immintrin.h>

namespace colorconv {

namespace {
// (sum + 128) >> 8 of 16 pixels, in order, from pixels 0-3 | 8-11 and 4-7 | 12-15.
__attribute__((target("avx2"))) inline __m256i channel(__m256i lo, __m256i hi) {
    // Sums here run from about -277 to 534 after the shift, so the signed pack to 16 bits loses
    // nothing; the later unsigned packs do the clamping. The pack works within each 128-bit half,
    // which is why lo and hi must come in the split order to give pixels 0-7 | 8-15.
    const __m256i k128 = _mm256_set1_epi32(128);
    return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(lo, k128), 8),
                              _mm256_srai_epi32(_mm256_add_epi32(hi, k128), 8));
}
} // namespace

bool HaveAvx2() {
    // The static local asks the processor once and keeps the answer, so a call per row stays
    // cheap.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

__attribute__((target("avx2"))) int PlanarRowToBgrxAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                        int width, uint8_t* out) {
    // 8 pixels at a time in 32-bit lanes: c = 298 (Y - 16) + 128, d = U - 128, e = V - 128;
    // B = (c + 516 d) >> 8, G = (c - 100 d - 208 e) >> 8, R = (c + 409 e) >> 8, each held to 0..255.
    const __m256i pairs = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i k16 = _mm256_set1_epi32(16), k128 = _mm256_set1_epi32(128), k298 = _mm256_set1_epi32(298);
    const __m256i k516 = _mm256_set1_epi32(516), k100 = _mm256_set1_epi32(100);
    const __m256i k208 = _mm256_set1_epi32(208), k409 = _mm256_set1_epi32(409);
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi32(255);
    int x = 0;
    // 16 pixels at a time in 16-bit lanes: each pixel's (Y - 16, d) or (Y - 16, e) side by side, so
    // that one multiply-add gives the 32-bit sum of a channel; the packs hold the results to 0..255.
    const __m256i k16w = _mm256_set1_epi16(16), k128w = _mm256_set1_epi16(128);
    // The low 16 bits of each weight meet Y - 16 and the high 16 bits meet d or e, matching the
    // order of the unpacks below.
    const __m256i wB = _mm256_set1_epi32(516 << 16 | 298), wR = _mm256_set1_epi32(409 << 16 | 298);
    // The mask keeps the sign bits of -100 out of the luma weight, and the shift is done unsigned
    // to avoid signed overflow.
    const __m256i wGd = _mm256_set1_epi32(int(uint32_t(-100 & 0xffff) << 16 | 298));
    // Green needs three products but a multiply-add takes two. The luma weight is 0 here because
    // wGd already counts Y once.
    const __m256i wGe = _mm256_set1_epi32(int(uint32_t(-208 & 0xffff) << 16));
    for (; x + 16 <= width; x += 16) {
        const __m256i ly = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x))), k16w);
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
        // Unpacking a register with itself doubles each chroma byte (u0 u0 u1 u1 ...), so two
        // neighbouring pixels share a sample.
        const __m256i d = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(u8, u8)), k128w);
        const __m256i e = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(v8, v8)), k128w);
        // Pixels 0-3 | 8-11 in the low halves, 4-7 | 12-15 in the high ones.
        const __m256i ydLo = _mm256_unpacklo_epi16(ly, d), ydHi = _mm256_unpackhi_epi16(ly, d);
        const __m256i yeLo = _mm256_unpacklo_epi16(ly, e), yeHi = _mm256_unpackhi_epi16(ly, e);
        const __m256i b16 = channel(_mm256_madd_epi16(ydLo, wB), _mm256_madd_epi16(ydHi, wB));
        const __m256i g16 =
            channel(_mm256_add_epi32(_mm256_madd_epi16(ydLo, wGd), _mm256_madd_epi16(yeLo, wGe)),
                    _mm256_add_epi32(_mm256_madd_epi16(ydHi, wGd), _mm256_madd_epi16(yeHi, wGe)));
        const __m256i r16 = channel(_mm256_madd_epi16(yeLo, wR), _mm256_madd_epi16(yeHi, wR));
        // The unsigned pack clamps: Y 81, U 90, V 240 gives blue -110 >> 8 = -1, stored as 0.
        const __m256i bg = _mm256_unpacklo_epi8(_mm256_packus_epi16(b16, b16), _mm256_packus_epi16(g16, g16));
        const __m256i rz = _mm256_unpacklo_epi8(_mm256_packus_epi16(r16, r16), zero);
        const __m256i lo = _mm256_unpacklo_epi16(bg, rz), hi = _mm256_unpackhi_epi16(bg, rz);
        // lo holds pixels 0-3 | 8-11 and hi 4-7 | 12-15; 0x20 joins the low halves and 0x31 the
        // high ones, restoring the row's order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; x + 8 <= width; x += 8) {
        __m256i ly = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x)));
        int u4, v4;
        // Exactly four chroma bytes are copied, so the load neither passes the end of a short row
        // nor needs alignment.
        __builtin_memcpy(&u4, u + x / 2, 4);
        __builtin_memcpy(&v4, v + x / 2, 4);
        __m256i cu = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(u4)), pairs);
        __m256i cv = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(v4)), pairs);
        __m256i c = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(ly, k16), k298), k128);
        __m256i d = _mm256_sub_epi32(cu, k128), e = _mm256_sub_epi32(cv, k128);
        __m256i b = _mm256_srai_epi32(_mm256_add_epi32(c, _mm256_mullo_epi32(d, k516)), 8);
        __m256i g = _mm256_srai_epi32(
            _mm256_sub_epi32(c, _mm256_add_epi32(_mm256_mullo_epi32(d, k100), _mm256_mullo_epi32(e, k208))),
            8);
        __m256i r = _mm256_srai_epi32(_mm256_add_epi32(c, _mm256_mullo_epi32(e, k409)), 8);
        // Clamping must come before the shifts and ors below, or a negative or large value would
        // spill into the neighbouring colours.
        b = _mm256_min_epi32(_mm256_max_epi32(b, zero), k255);
        g = _mm256_min_epi32(_mm256_max_epi32(g, zero), k255);
        r = _mm256_min_epi32(_mm256_max_epi32(r, zero), k255);
        __m256i px = _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), px);
    }
    // For width 30 this is 16 + 8 = 24, and the caller converts the last 6.
    return x;
}

} // namespace colorconv
