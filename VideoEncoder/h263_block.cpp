#include "VideoEncoder/h263_block.h"

#include <cstdint>
#include <cstdlib>
#include <immintrin.h>

#include "VideoEncoder/h263_bitrun.h"
#include "VideoEncoder/h263_block_arith.h"
#include "VideoEncoder/h263_vlc_tables.h"

namespace {
inline int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// 64 zeros, in vector stores. Any zeroing the compiler can see as a memset of 256 bytes it makes
// a string store, whose start-up costs more than the rest of a sparse block's rebuild; the empty
// asm hides that the value is zero.
inline void zero64(int* out) {
    __m128i z = _mm_setzero_si128();
    asm("" : "+x"(z));
    for (int i = 0; i < 64; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), z);
}

// Bit i set for each non-zero level i.
uint64_t nonzeroMaskPlain(const int* levels) {
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        m |= uint64_t(levels[i] != 0) << i;
    return m;
}

__attribute__((target("avx2"))) uint64_t nonzeroMaskAvx2(const int* levels) {
    uint64_t m = 0;
    for (int i = 0; i < 64; i += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + i));
        __m256i zero = _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
        m |= uint64_t(~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(zero))) & 0xFF) << i;
    }
    return m;
}

inline uint64_t nonzeroMask(const int* levels) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? nonzeroMaskAvx2(levels) : nonzeroMaskPlain(levels);
}

// The levels that count for the pattern and the events: from position 1 (intra) or 0 (inter).
inline uint64_t acMask(const int* levels, int intra) {
    return nonzeroMask(levels) & (intra ? ~1ull : ~0ull);
}

// Walks the events of a block from the first AC position: f(last, run, level) for each non-zero
// level.
template <class F> void forEachEvent(const int* levels, uint64_t m, int intra, F f) {
    int previous = intra ? 0 : -1;
    while (m) {
        int pos = __builtin_ctzll(m);
        m &= m - 1;
        f(m == 0 ? 1 : 0, pos - previous - 1, levels[pos]);
        previous = pos;
    }
}
} // namespace

int codehuffman(TAG* tag, const huffcode* table, int row) {
    BitRun run(tag);
    return codehuffman(run, table, row);
}

int codehuffman(BitRun& run, const huffcode* table, int row) {
    run.put(table[row].value, table[row].len);
    return table[row].len;
}

int hascoefficients(const int* levels, int intra) {
    return acMask(levels, intra) ? 1 : 0;
}

void getblockpatterns(const block_t* b, int intra, int* cbpy, int* cbpc) {
    levelmasks_t m;
    getlevelmasks(b, intra, &m);
    patternsofmasks(&m, cbpy, cbpc);
}

void getlevelmasks(const block_t* b, int intra, levelmasks_t* masks) {
    for (int k = 0; k < 6; ++k)
        masks->ac[k] = acMask(blockof(b, k), intra);
}

void patternsofmasks(const levelmasks_t* m, int* cbpy, int* cbpc) {
    *cbpy = (m->ac[0] != 0) << 3 | (m->ac[1] != 0) << 2 | (m->ac[2] != 0) << 1 | (m->ac[3] != 0);
    *cbpc = (m->ac[4] != 0) << 1 | (m->ac[5] != 0);
}

void quantize8x8(const int* __restrict coefficients, int* __restrict levels, int quant, int intra) {
    h263_arith::quantize64(coefficients, levels, quant);
    if (intra) {
        int dc = coefficients[0] / 8;
        if (dc < 1) // 0 has no code; a negative DC cannot come from pixels
            dc = 1;
        else if (dc == 128) // 128 has no code either: 255 stands for 1024
            dc = 255;
        else if (dc > 254)
            dc = 254;
        levels[0] = dc;
    }
}

void quantize(const block_t* coefficients, block_t* levels, int quant, int intra) {
    for (int k = 0; k < 6; ++k)
        quantize8x8(blockof(coefficients, k), blockof(levels, k), quant, intra);
}

namespace {
inline int dequantized(int level, int quant, int even) {
    int mag = quant * (2 * std::abs(level) + 1) - even;
    int v = level < 0 ? -mag : mag;
    return level ? clamp(v, -2048, 2047) : 0;
}
} // namespace

void rebuild8x8(const int* levels, int quant, int intra, int* out) {
    rebuildmasked(levels, acMask(levels, intra), quant, intra, out);
}

void rebuildmasked(const int* levels, uint64_t ac, int quant, int intra, int* out) {
    zero64(out);
    unsigned char nonzero[64];
    int count = 0, even = quant % 2 == 0 ? 1 : 0;
    if (intra) { // the DC level (1..255) is never 0
        out[0] = levels[0] == 255 ? 1024 : levels[0] * 8;
        nonzero[count++] = 0;
    }
    for (uint64_t m = ac; m; m &= m - 1) {
        int k = __builtin_ctzll(m);
        out[zigzag_order[k]] = dequantized(levels[k], quant, even);
        nonzero[count++] = zigzag_order[k];
    }
    idct_positions(out, nonzero, count);
}

void dequantize8x8(int* block, int quant, int intra) {
    int first = 0;
    if (intra) {
        block[0] = block[0] == 255 ? 1024 : block[0] * 8;
        first = 1;
    }
    int even = quant % 2 == 0 ? 1 : 0;
    for (int i = first; i < 64; ++i) {
        int l = block[i];
        if (!l) continue;
        int mag = quant * (2 * std::abs(l) + 1) - even;
        block[i] = clamp(l < 0 ? -mag : mag, -2048, 2047);
    }
}

int encode8x8(TAG* tag, const int* levels, int intra, int coded) {
    return encodemasked(tag, levels, acMask(levels, intra), intra, coded);
}

int encodemasked(TAG* tag, const int* levels, uint64_t ac, int intra, int coded) {
    BitRun run(tag);
    return encodemasked(run, levels, ac, intra, coded);
}

int encodemasked(BitRun& run, const int* levels, uint64_t ac, int intra, int coded) {
    int bits = 0;
    if (intra) {
        run.put(U32(levels[0]), 8);
        bits = 8;
    }
    if (!coded) return bits;
    forEachEvent(levels, ac, intra, [&](int last, int zeros, int level) {
        int row = tcoef_row(last, zeros, std::abs(level));
        if (row >= 0) {
            bits += codehuffman(run, tcoef_table, row);
            run.put(level < 0 ? 1 : 0, 1);
            bits += 1;
        } else {
            bits += codehuffman(run, tcoef_table, kTcoefEscape);
            run.put(U32(last), 1);
            run.put(U32(zeros), 6);
            run.put(U32(level) & 0xFF, 8);
            bits += 15;
        }
    });
    return bits;
}

int coefbits8x8(const int* levels, int intra) {
    return coefbitsmasked(levels, acMask(levels, intra), intra);
}

int coefbitsmasked(const int* levels, uint64_t ac, int intra) {
    int bits = intra ? 8 : 0;
    forEachEvent(levels, ac, intra, [&](int last, int run, int level) {
        int row = tcoef_row(last, run, std::abs(level));
        bits += row >= 0 ? tcoef_table[row].len + 1 : tcoef_table[kTcoefEscape].len + 15;
    });
    return bits;
}

void intralevels8x8(const int* pixels, int* levels, int quant) {
    // The AC coefficients of f and of f - c are the same for any c, and no weight exceeds 1/4, so
    // |F| <= (sum of |f - c|) / 4 away from the DC. Below 2 quant - 0.5 every AC level is 0, and
    // the DC, 1/8 of the sum, needs no transform.
    int sum, spread;
    h263_arith::sumAndSpread(pixels, &sum, &spread);
    int coefficients[64];
    if (spread < 8 * quant - 2) {
        zero64(coefficients);
        coefficients[0] = (sum + 4) / 8; // trunc(F + 0.5), as dct gives it
        quantize8x8(coefficients, levels, quant, 1);
        return;
    }
    dctzigzag(pixels, coefficients);
    quantize8x8(coefficients, levels, quant, 1);
}

void dodct(block_t* b) {
    for (int k = 0; k < 6; ++k) {
        dct(blockof(b, k));
        zigzag(blockof(b, k));
    }
}

void dodctandquant(block_t* source, block_t* levels, int quant, int intra, dctquant_t* table) {
    if (intra) {
        dodct(source);
        quantize(source, levels, quant, 1);
        return;
    }
    preparequant(table, quant);
    for (int k = 0; k < 6; ++k) {
        int* out = blockof(levels, k);
        dct2(table, blockof(source, k), out);
        h263_arith::clampAll(out, 64, -127, 127);
    }
}

void doidct(block_t* b) {
    for (int k = 0; k < 6; ++k) {
        unzigzag(blockof(b, k));
        idct(blockof(b, k));
    }
}

void clipblock(block_t* b) {
    for (int k = 0; k < 6; ++k)
        h263_arith::clampAll(blockof(b, k), 64, 0, 255);
}
