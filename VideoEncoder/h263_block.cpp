#include "VideoEncoder/h263_block.h"

#include <cstdlib>

#include "VideoEncoder/h263_vlc_tables.h"

namespace {
inline int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Walks the events of a block from the first AC position: f(last, run, level) for each non-zero
// level. Returns false when the block has none.
template <class F> bool forEachEvent(const int* levels, int intra, F f) {
    int first = intra ? 1 : 0;
    int last = 63;
    while (last >= first && levels[last] == 0)
        --last;
    if (last < first) return false;
    int run = 0;
    for (int pos = first; pos <= last; ++pos) {
        int l = levels[pos];
        if (!l) {
            ++run;
            continue;
        }
        f(pos == last ? 1 : 0, run, l);
        run = 0;
    }
    return true;
}
} // namespace

int codehuffman(TAG* tag, const huffcode* table, int row) {
    const huffcode& h = table[row];
    U32 value = 0;
    for (int i = 0; i < h.len; ++i)
        value = value << 1 | (h.code[i] != '0' ? 1 : 0);
    swf_SetBits(tag, value, h.len);
    return h.len;
}

int hascoefficients(const int* levels, int intra) {
    for (int i = intra ? 1 : 0; i < 64; ++i)
        if (levels[i]) return 1;
    return 0;
}

void getblockpatterns(const block_t* b, int intra, int* cbpy, int* cbpc) {
    *cbpy = hascoefficients(b->y1, intra) << 3 | hascoefficients(b->y2, intra) << 2 |
            hascoefficients(b->y3, intra) << 1 | hascoefficients(b->y4, intra);
    *cbpc = hascoefficients(b->u, intra) << 1 | hascoefficients(b->v, intra);
}

void quantize8x8(const int* coefficients, int* levels, int quant, int intra) {
    int first = 0;
    if (intra) {
        int dc = coefficients[0] / 8;
        if (dc < 1) // 0 has no code; a negative DC cannot come from pixels
            dc = 1;
        else if (dc == 128) // 128 has no code either: 255 stands for 1024
            dc = 255;
        else if (dc > 254)
            dc = 254;
        levels[0] = dc;
        first = 1;
    }
    // Truncating division: the same as multiplying by the double 1 / (2 quant) for every value a
    // transform gives.
    int div = 2 * quant;
    for (int i = first; i < 64; ++i)
        levels[i] = clamp(coefficients[i] / div, -127, 127);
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
    for (int i = 0; i < 64; ++i)
        out[i] = 0;
    int first = 0, even = quant % 2 == 0 ? 1 : 0;
    if (intra) {
        out[0] = levels[0] == 255 ? 1024 : levels[0] * 8;
        first = 1;
    }
    for (int k = first; k < 64; ++k)
        if (levels[k]) out[zigzag_order[k]] = dequantized(levels[k], quant, even);
    idct(out);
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
    int bits = 0;
    if (intra) {
        swf_SetBits(tag, U32(levels[0]), 8);
        bits = 8;
    }
    if (!coded) return bits;
    forEachEvent(levels, intra, [&](int last, int run, int level) {
        int row = tcoef_row(last, run, std::abs(level));
        if (row >= 0) {
            bits += codehuffman(tag, tcoef_table, row);
            swf_SetBits(tag, level < 0 ? 1 : 0, 1);
            bits += 1;
        } else {
            bits += codehuffman(tag, tcoef_table, kTcoefEscape);
            swf_SetBits(tag, U32(last), 1);
            swf_SetBits(tag, U32(run), 6);
            swf_SetBits(tag, U32(level) & 0xFF, 8);
            bits += 15;
        }
    });
    return bits;
}

int coefbits8x8(const int* levels, int intra) {
    int bits = intra ? 8 : 0;
    forEachEvent(levels, intra, [&](int last, int run, int level) {
        int row = tcoef_row(last, run, std::abs(level));
        bits += row >= 0 ? tcoef_table[row].len + 1 : tcoef_table[kTcoefEscape].len + 15;
    });
    return bits;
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
        for (int i = 0; i < 64; ++i)
            out[i] = clamp(out[i], -127, 127);
    }
}

void doidct(block_t* b) {
    for (int k = 0; k < 6; ++k) {
        unzigzag(blockof(b, k));
        idct(blockof(b, k));
    }
}

void clipblock(block_t* b) {
    for (int k = 0; k < 6; ++k) {
        int* p = blockof(b, k);
        for (int i = 0; i < 64; ++i)
            p[i] = clamp(p[i], 0, 255);
    }
}
