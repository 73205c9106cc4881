#include "rfxswf/rfxswf_dct.h"

#include "rfxswf/rfxswf_dct_exact.h"
#include "rfxswf/rfxswf_dct_impl.h"
#include "rfxswf/rfxswf_dct_kernels.h"

// The transforms run as floating-point passes (rfxswf_dct_kernels) whose error is far below
// kTolerance; a value farther than that from an integer becomes the integer the exact value would,
// and the few closer ones are decided exactly (rfxswf_dct_exact).

using namespace dct_kernels;

const unsigned char zigzag_order[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

template <class F> inline void forEachBit(uint64_t bits, F f) {
    while (bits) {
        int i = __builtin_ctzll(bits);
        bits &= bits - 1;
        f(i);
    }
}

// The forward coefficients (0,0), (4,0), (0,4) and (4,4) are rational, an eighth of a signed sum
// of the samples (cos((2x+1) 4 pi/16) is +-1/sqrt 2), so where the passes cannot decide one they
// are computed in integers; sums[k] is 8 F at raster index kRational[k].
const int kRational[4] = {0, 4, 32, 36};
const uint64_t kRationalBits = 1ull | 1ull << 4 | 1ull << 32 | 1ull << 36;

void rationalSums(const int* __restrict f, int sums[4]) {
    // Down each column: the rows where cos((2y+1) 4 pi/16) is positive (0, 3, 4, 7) and the others.
    int plus[8], minus[8];
    for (int x = 0; x < 8; ++x) {
        plus[x] = f[x] + f[24 + x] + f[32 + x] + f[56 + x];
        minus[x] = f[8 + x] + f[16 + x] + f[40 + x] + f[48 + x];
    }
    int all = 0, byX = 0, byY = 0, both = 0;
    for (int x = 0; x < 8; ++x) {
        int column = plus[x] + minus[x], signedColumn = plus[x] - minus[x];
        bool positive = x == 0 || x == 3 || x == 4 || x == 7;
        all += column;
        byX += positive ? column : -column;
        byY += signedColumn;
        both += positive ? signedColumn : -signedColumn;
    }
    sums[0] = all;
    sums[1] = byX;
    sums[2] = byY;
    sums[3] = both;
}

// The forward pass, truncated toward zero, with the outputs that double precision cannot decide
// in the result. The single-precision pass serves where it can; what it leaves undecided is
// taken again in double precision, one output at a time (scale times the plain transform).
uint64_t forwardDecided(const double* left, const float* leftSingle, double scale, const int* in, double add,
                        int* out, bool avx2) {
    uint64_t unsure = 0;
    if (!avx2 || !forwardFloatAvx2(leftSingle, floatBasis().c, in, float(add), out, &unsure))
        return forward(left, in, add, kTruncate, out, avx2);
    uint64_t undecided = 0;
    forEachBit(unsure, [&](int i) {
        if (!forwardOne(in, i, scale, add, &out[i], avx2)) undecided |= 1ull << i;
    });
    return undecided;
}

// Up to this many coefficients the inverse adds basis pictures instead of the two passes.
const int kSparseLimit = 6;

} // namespace

namespace dct_impl {

void dct(int* block, bool avx2) {
    dctzigzag(block, block, false, avx2);
}

void dctzigzag(const int* block, int* dest, bool zigzagged, bool avx2) {
    if (allEqual(block, avx2)) { // F(0,0) = 8 f, the rest 0; trunc(F + 0.5) as below
        int dc = (64 * block[0] + 4) / 8;
        for (int i = 0; i < 64; ++i)
            dest[i] = 0;
        dest[0] = dc; // the first in either order
        return;
    }
    int out[64];
    const uint64_t unsure = forwardDecided(basis().c, floatBasis().c, 1.0, block, 0.5, out, avx2);
    forEachBit(unsure & ~kRationalBits, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, false, c);
        out[i] = dct_exact::quotient(c, 16, 32, false);
    });
    if (unsure & kRationalBits) {
        int sums[4];
        rationalSums(block, sums);
        for (int k = 0; k < 4; ++k)
            out[kRational[k]] = (sums[k] + 4) / 8; // trunc(F + 0.5)
    }
    if (zigzagged) {
        for (int k = 0; k < 64; ++k)
            dest[k] = out[zigzag_order[k]];
    } else {
        for (int i = 0; i < 64; ++i)
            dest[i] = out[i];
    }
}

void idct(int* block, bool avx2) {
    unsigned char nonzero[64];
    int count = 0;
    for (int i = 0; i < 64; ++i)
        if (block[i]) nonzero[count++] = static_cast<unsigned char>(i);
    idct_positions(block, nonzero, count, avx2);
}

void idct_positions(int* block, const unsigned char* nonzero, int count, bool avx2) {
    if (count == 0) return; // 0.5 everywhere, rounded down
    if (count == 1 && nonzero[0] == 0) {
        // DC / 8 + 0.5 rounded down, in integers (the shift rounds toward minus infinity)
        const int v = (block[0] + 4) >> 3;
        for (int i = 0; i < 64; ++i)
            block[i] = v;
        return;
    }
    int out[64];
    uint64_t unsure =
        count <= kSparseLimit ? sparseInverse(block, nonzero, count, out, avx2) : inverse(block, out, avx2);
    forEachBit(unsure, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, true, c);
        out[i] = dct_exact::quotient(c, 16, 32, true);
    });
    for (int i = 0; i < 64; ++i)
        block[i] = out[i];
}

void dct2(const dctquant_t* table, const int* block, int* out, bool avx2) {
    // No weight exceeds 1/4, so |F| <= (sum of |f|) / 4: below 2 quant everywhere when the sum is
    // below 8 quant, and then every quotient truncates to 0.
    if (absSum(block, avx2) < 8 * table->quant) {
        for (int i = 0; i < 64; ++i)
            out[i] = 0;
        return;
    }
    if (allEqual(block, avx2)) { // every AC coefficient is exactly 0
        for (int i = 1; i < 64; ++i)
            out[i] = 0;
        out[0] = 64 * block[0] / (16 * table->quant);
        return;
    }
    int q[64];
    const uint64_t unsure =
        forwardDecided(table->scaled, table->scaledSingle, 1.0 / (2 * table->quant), block, 0.0, q, avx2);
    forEachBit(unsure & ~kRationalBits, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, false, c);
        q[i] = dct_exact::quotient(c, 0, 64 * int64_t(table->quant), false);
    });
    if (unsure & kRationalBits) {
        int sums[4];
        rationalSums(block, sums);
        for (int k = 0; k < 4; ++k) // trunc(F / (2 quant))
            q[kRational[k]] = sums[k] / (16 * table->quant);
    }
    for (int k = 0; k < 64; ++k)
        out[k] = q[zigzag_order[k]];
}

} // namespace dct_impl

void dct(int* block) {
    dct_impl::dct(block, haveAvx2());
}

void dctzigzag(const int* block, int* out) {
    dct_impl::dctzigzag(block, out, true, haveAvx2());
}

void idct(int* block) {
    dct_impl::idct(block, haveAvx2());
}

void idct_positions(int* block, const unsigned char* nonzero, int count) {
    dct_impl::idct_positions(block, nonzero, count, haveAvx2());
}

void dct2(const dctquant_t* table, const int* block, int* out) {
    dct_impl::dct2(table, block, out, haveAvx2());
}

dctquant_t::dctquant_t() : quant(0), scaled{}, scaledSingle{} {
    preparequant(this, 1);
}

void preparequant(dctquant_t* table, int quant) {
    if (quant < 1) quant = 1;
    if (table->quant == quant) return;
    const Basis& b = basis();
    for (int i = 0; i < 64; ++i)
        table->scaled[i] = b.c[i] / (2 * quant);
    for (int i = 0; i < 64; ++i)
        table->scaledSingle[i] = float(table->scaled[i]);
    table->quant = quant;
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
