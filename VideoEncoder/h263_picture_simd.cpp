/*
 * Moves 16 x 16 macroblocks between interleaved 3-byte picture elements and planar int blocks,
 * measures differences between them, and converts rows of 4-byte pixels, all with vector
 * instructions. A picture row is read as three 16-byte chunks, and byte shuffles driven by one
 * constant mask table gather y, u and v from them or scatter them back. The block functions step
 * through 16 element rows, pick the luma quarter from the row number and use one chroma row for
 * two element rows. Callers must have seen available() return true before they enter the other
 * exported functions.
 */
#include "VideoEncoder/h263_picture_simd.h"

#include <immintrin.h>

// Enables AVX2 code per function, so the rest of the program can be built for older processors. A
// helper that uses these intrinsics needs the attribute too, or it can't be inlined into its
// callers.
#define ORV_SIMD __attribute__((target("avx2")))

namespace h263_simd {
namespace {

// Shuffle masks between 16 interleaved elements (three 16-byte chunks of y, u, v bytes) and three
// 16-byte vectors of y, u and v: split[channel][chunk] takes a channel's bytes out of a chunk,
// join[chunk][channel] puts them back (-128: no byte).
struct Masks {
    alignas(16) signed char split[3][3][16];
    alignas(16) signed char join[3][3][16];
    Masks() {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 16; ++i) {
                    int p = 3 * i + c; // the byte of element i, channel c
                    // Element 5's u is byte p = 16, so split[1][1][5] is 0 while split[1][0][5]
                    // and split[1][2][5] are -128.
                    split[c][k][i] = static_cast<signed char>(p / 16 == k ? p % 16 : -128);
                    int q = 16 * k + i; // byte i of chunk k
                    // The reverse of the same example: byte 0 of chunk 1 has q = 16, and 16 % 3 =
                    // 1 selects u, 16 / 3 = 5 its element.
                    join[k][c][i] = static_cast<signed char>(q % 3 == c ? q / 3 : -128);
                }
    }
};
// The constructor is not constexpr, so a static initialiser in another source file must not count
// on these masks being filled.
const Masks kMasks;

// This is an aligned load: m has to be the start of a 16-byte mask row, which alignas(16) on the
// tables guarantees.
ORV_SIMD inline __m128i mask(const signed char* m) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

struct Chunks {
    __m128i k[3];
};

// Reads 48 bytes, so 16 whole elements must exist from row on, and YUV must stay three bytes
// without padding.
ORV_SIMD inline Chunks load(const YUV* row) {
    const __m128i* p = reinterpret_cast<const __m128i*>(row);
    return {{_mm_loadu_si128(p), _mm_loadu_si128(p + 1), _mm_loadu_si128(p + 2)}};
}

// The bytes of one channel of 16 elements.
ORV_SIMD inline __m128i channel(const Chunks& c, int ch) {
    // For each output byte just one of the three masks names a source; the other two shuffles give
    // 0 there, so OR merges them without mixing values.
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(c.k[0], mask(kMasks.split[ch][0])),
                                     _mm_shuffle_epi8(c.k[1], mask(kMasks.split[ch][1]))),
                        _mm_shuffle_epi8(c.k[2], mask(kMasks.split[ch][2])));
}

ORV_SIMD inline void store(YUV* row, __m128i y, __m128i u, __m128i v) {
    __m128i* p = reinterpret_cast<__m128i*>(row);
    for (int k = 0; k < 3; ++k)
        _mm_storeu_si128(p + k, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(y, mask(kMasks.join[k][0])),
                                                          _mm_shuffle_epi8(u, mask(kMasks.join[k][1]))),
                                             _mm_shuffle_epi8(v, mask(kMasks.join[k][2]))));
}

ORV_SIMD inline void storeInts(int* out, __m128i bytes8) { // the low 8 bytes as 8 ints
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtepu8_epi32(bytes8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_cvtepu8_epi32(_mm_srli_si128(bytes8, 4)));
}

// Unaligned, because block_t promises no more than int alignment.
ORV_SIMD inline __m128i loadInts(const int* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The low 8 bits of 8 ints as 8 bytes (in the low half).
ORV_SIMD inline __m128i lowBytes(const int* p) {
    // The packs below saturate, so the high bits go first: 300 becomes 44 here, where packing
    // alone would give 255.
    const __m128i low = _mm_set1_epi32(0xFF);
    __m128i a = _mm_and_si128(loadInts(p), low), b = _mm_and_si128(loadInts(p + 4), low);
    __m128i words = _mm_packus_epi32(a, b);
    return _mm_packus_epi16(words, words);
}

// A SAD leaves two separate totals, one per 8-byte half, in 32-bit lanes 0 and 2.
ORV_SIMD inline int sum(__m128i sad) {
    return _mm_cvtsi128_si32(sad) + _mm_extract_epi32(sad, 2);
}

// Sum of |a - b| over 4 ints, as a vector of partial sums.
ORV_SIMD inline __m128i absDiff(__m128i a, __m128i b) {
    return _mm_abs_epi32(_mm_sub_epi32(a, b));
}

// Adds the swapped 64-bit halves, then the swapped neighbours, after which every lane holds the
// total of all four.
ORV_SIMD inline int horizontal(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return _mm_cvtsi128_si32(v);
}

// |bytes - each of 8 ints twice| summed: 16 chroma elements against the 8 entries covering them.
ORV_SIMD inline __m128i absDiffPairs(__m128i bytes, const int* ints) {
    __m128i lo = loadInts(ints), hi = loadInts(ints + 4);
    // Unpacking a vector with itself turns entries 0, 1 into 0, 0, 1, 1, which line up with
    // elements 0 to 3 of the row.
    __m128i s = absDiff(_mm_cvtepu8_epi32(bytes), _mm_unpacklo_epi32(lo, lo));
    s = _mm_add_epi32(s, absDiff(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4)), _mm_unpackhi_epi32(lo, lo)));
    s = _mm_add_epi32(s, absDiff(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), _mm_unpacklo_epi32(hi, hi)));
    return _mm_add_epi32(s,
                         absDiff(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12)), _mm_unpackhi_epi32(hi, hi)));
}

} // namespace

bool available() {
    // The processor is asked once, on the first call; later calls return the stored answer.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

ORV_SIMD void getregion(block_t* out, const YUV* picture, int bx, int by, int linex) {
    // linex counts elements, not bytes. The cast comes first so that the row offset is computed in
    // size_t rather than int.
    const YUV* p = picture + size_t(by) * 16 * linex + bx * 16;
    const __m128i ones = _mm_set1_epi8(1);
    __m128i upper[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    for (int i = 0; i < 16; ++i) {
        Chunks c = load(p + size_t(i) * linex);
        __m128i y = channel(c, 0);
        // Row 9, for example, lies in the lower quarters y3 and y4, at entry 8 x (9 % 8) = 8.
        int* left = (i < 8 ? out->y1 : out->y3) + 8 * (i % 8);
        int* right = (i < 8 ? out->y2 : out->y4) + 8 * (i % 8);
        storeInts(left, y);
        storeInts(right, _mm_srli_si128(y, 8));
        // Horizontal pairs of chroma, summed with the row above on odd rows, then / 4.
        __m128i u = _mm_maddubs_epi16(channel(c, 1), ones), v = _mm_maddubs_epi16(channel(c, 2), ones);
        // An even row only leaves its pair sums in upper; the odd row below completes the 2 x 2
        // groups and writes the output.
        if (i % 2 == 0) {
            upper[0] = u;
            upper[1] = v;
            continue;
        }
        // Four bytes add up to at most 1020, so 16-bit lanes suffice. The shift truncates: 10, 11,
        // 12 and 14 sum to 47 and give 11.
        __m128i su = _mm_srli_epi16(_mm_add_epi16(upper[0], u), 2),
                sv = _mm_srli_epi16(_mm_add_epi16(upper[1], v), 2);
        int* ou = out->u + 8 * (i / 2);
        int* ov = out->v + 8 * (i / 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ou), _mm_cvtepu16_epi32(su));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ou + 4), _mm_cvtepu16_epi32(_mm_srli_si128(su, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ov), _mm_cvtepu16_epi32(sv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ov + 4), _mm_cvtepu16_epi32(_mm_srli_si128(sv, 8)));
    }
}

ORV_SIMD void copyblock(int linex, YUV* dest, const block_t* b, int bx, int by) {
    YUV* p = dest + size_t(by) * 16 * linex + bx * 16;
    for (int i = 0; i < 16; ++i) {
        const int* left = (i < 8 ? b->y1 : b->y3) + 8 * (i % 8);
        const int* right = (i < 8 ? b->y2 : b->y4) + 8 * (i % 8);
        __m128i y = _mm_unpacklo_epi64(lowBytes(left), lowBytes(right));
        __m128i u = lowBytes(b->u + 8 * (i / 2)), v = lowBytes(b->v + 8 * (i / 2));
        // Interleaving u with itself covers two columns per entry, and i / 2 above repeats the
        // entry row for two element rows. Exactly 48 bytes are written, so neighbouring
        // macroblocks stay untouched.
        store(p + size_t(i) * linex, y, _mm_unpacklo_epi8(u, u), _mm_unpacklo_epi8(v, v));
    }
}

ORV_SIMD int compare_pic_oldpic(int linex, const YUV* a, const YUV* b, int bx, int by) {
    size_t at = size_t(by) * 16 * linex + bx * 16;
    int all = 0, sumY = 0;
    for (int i = 0; i < 16; ++i) {
        Chunks x = load(a + at + size_t(i) * linex), y = load(b + at + size_t(i) * linex);
        // The interleaved bytes need no sorting for a total over all three channels; only luma is
        // separated, for its own sum.
        for (int k = 0; k < 3; ++k)
            all += sum(_mm_sad_epu8(x.k[k], y.k[k]));
        sumY += sum(_mm_sad_epu8(channel(x, 0), channel(y, 0)));
    }
    // Chroma is what remains after luma, divided once for the whole macroblock: all = 1007 and
    // sumY = 1000 give 1000 + 7 / 4 = 1001.
    return sumY + (all - sumY) / 4;
}

// Block entries are compared as full ints, not cut to their low 8 bits as copyblock does.
ORV_SIMD int compareregions(int linex, const block_t* b, const YUV* picture, int bx, int by) {
    const YUV* p = picture + size_t(by) * 16 * linex + bx * 16;
    __m128i sy = _mm_setzero_si128(), sc = _mm_setzero_si128();
    for (int i = 0; i < 16; ++i) {
        Chunks c = load(p + size_t(i) * linex);
        const int* left = (i < 8 ? b->y1 : b->y3) + 8 * (i % 8);
        const int* right = (i < 8 ? b->y2 : b->y4) + 8 * (i % 8);
        __m128i y = channel(c, 0);
        __m128i l = absDiff(_mm_cvtepu8_epi32(y), loadInts(left));
        l = _mm_add_epi32(l, absDiff(_mm_cvtepu8_epi32(_mm_srli_si128(y, 4)), loadInts(left + 4)));
        l = _mm_add_epi32(l, absDiff(_mm_cvtepu8_epi32(_mm_srli_si128(y, 8)), loadInts(right)));
        l = _mm_add_epi32(l, absDiff(_mm_cvtepu8_epi32(_mm_srli_si128(y, 12)), loadInts(right + 4)));
        sy = _mm_add_epi32(sy, l);
        sc = _mm_add_epi32(sc, absDiffPairs(channel(c, 1), b->u + 8 * (i / 2)));
        sc = _mm_add_epi32(sc, absDiffPairs(channel(c, 2), b->v + 8 * (i / 2)));
    }
    // The division waits for the complete chroma sum; dividing per row or per lane would truncate
    // several times and change the result.
    return horizontal(sy) + horizontal(sc) / 4;
}

ORV_SIMD inline __m128i bytesOf(__m256i words) { // 16 words below 256, in order, as bytes
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// One channel of 16 BGRX pixels (a: the first 8, c: the next) as 16 words in pixel order: the
// pack interleaves the two by quarters, the permute puts the quarters back in order.
ORV_SIMD inline __m256i channelOf(__m256i a, __m256i c, int shift, __m256i low) {
    // The pack works within 128-bit lanes and yields a0-3, c0-3, a4-7, c4-7; 0xd8 takes quarters
    // 0, 2, 1, 3 to restore pixel order.
    const __m256i w = _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(a, shift), low),
                                          _mm256_and_si256(_mm256_srli_epi32(c, shift), low));
    return _mm256_permute4x64_epi64(w, 0xd8);
}

ORV_SIMD void rgb2yuvRow(YUV* dest, const unsigned char* src, int width) {
    // 16 pixels at a time in 16-bit lanes. Every sum lies in 0 .. 65535 (the constant 32768 keeps
    // U and V above 0), so products and sums taken modulo 2^16 give it exactly.
    const __m256i low = _mm256_set1_epi32(0xff);
    const __m256i r76 = _mm256_set1_epi16(76), g150 = _mm256_set1_epi16(150), b29 = _mm256_set1_epi16(29);
    const __m256i r43 = _mm256_set1_epi16(43), g84 = _mm256_set1_epi16(84);
    const __m256i g107 = _mm256_set1_epi16(107), b20 = _mm256_set1_epi16(20);
    // As a 16-bit pattern, -32768 is the same as 32768, the offset used in the scalar formulas
    // below.
    const __m256i half = _mm256_set1_epi16(-32768);
    int x = 0;
    // Sixteen pixels take 64 source bytes, two loads of 32. The bound keeps reads and writes
    // inside the row, so a width of 35 leaves 3 pixels for the loop below.
    for (; x + 16 <= width; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x + 32));
        const __m256i b = channelOf(a, c, 0, low), g = channelOf(a, c, 8, low), r = channelOf(a, c, 16, low);
        const __m256i y =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(r, r76), _mm256_mullo_epi16(g, g150)),
                             _mm256_mullo_epi16(b, b29));
        // Pure red (r = 255) gives 32768 - 43 x 255 = 21803, and the shift by 8 makes that 85.
        const __m256i u =
            _mm256_sub_epi16(_mm256_add_epi16(half, _mm256_slli_epi16(b, 7)),
                             _mm256_add_epi16(_mm256_mullo_epi16(r, r43), _mm256_mullo_epi16(g, g84)));
        const __m256i v =
            _mm256_sub_epi16(_mm256_add_epi16(half, _mm256_slli_epi16(r, 7)),
                             _mm256_add_epi16(_mm256_mullo_epi16(g, g107), _mm256_mullo_epi16(b, b20)));
        // The shifts must be logical: sums from 32768 up look negative as signed words, and an
        // arithmetic shift would spoil them before the pack.
        store(dest + x, bytesOf(_mm256_srli_epi16(y, 8)), bytesOf(_mm256_srli_epi16(u, 8)),
              bytesOf(_mm256_srli_epi16(v, 8)));
    }
    // Handles the last width % 16 pixels with the same weights and truncation, so a pixel's result
    // does not depend on which loop reached it.
    for (; x < width; ++x) {
        const unsigned char* s = src + 4 * x;
        int b = s[0], g = s[1], r = s[2];
        dest[x].y = static_cast<unsigned char>((76 * r + 150 * g + 29 * b) >> 8);
        dest[x].u = static_cast<unsigned char>((32768 - 43 * r - 84 * g + 128 * b) >> 8);
        dest[x].v = static_cast<unsigned char>((32768 + 128 * r - 107 * g - 20 * b) >> 8);
    }
}

} // namespace h263_simd
