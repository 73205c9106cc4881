#include "rfxswf/rfxswf_dct.h"

#include <cmath>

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

// basis[u][x] = 1/2 a(u) cos((2x+1) u pi/16); its transpose.
struct Basis {
    alignas(32) double c[64];
    alignas(32) double t[64];
    Basis() {
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x) {
                long double a = u ? 0.5L : 0.5L / std::sqrt(2.0L);
                c[8 * u + x] = double(a * std::cos((2 * x + 1) * u * pi / 16));
                t[8 * x + u] = c[8 * u + x];
            }
    }
};

const Basis& basis() {
    static const Basis b;
    return b;
}

// out = left * in * right, 8x8 matrices, in as ints.
inline void product(const double* left, const int* in, const double* right, double* out) {
    alignas(32) double r[64];
    for (int y = 0; y < 8; ++y) {
        double acc[8] = {};
        for (int x = 0; x < 8; ++x) {
            double f = in[8 * y + x];
            for (int u = 0; u < 8; ++u)
                acc[u] += f * right[8 * x + u];
        }
        for (int u = 0; u < 8; ++u)
            r[8 * y + u] = acc[u];
    }
    for (int v = 0; v < 8; ++v) {
        double acc[8] = {};
        for (int y = 0; y < 8; ++y) {
            double l = left[8 * v + y];
            for (int u = 0; u < 8; ++u)
                acc[u] += l * r[8 * y + u];
        }
        for (int u = 0; u < 8; ++u)
            out[8 * v + u] = acc[u];
    }
}

// Truncates (or rounds down, with floor) approximations s of exact values; the ones too near a
// boundary for s to decide are marked in the returned bit set. Truncation needs no care at 0: it
// gives 0 on both sides.
template <bool floor> inline uint64_t integerParts(const double* s, int* out) {
    uint64_t unsure = 0;
    for (int i = 0; i < 64; ++i) {
        double r = std::nearbyint(s[i]);
        bool near = (floor || r != 0) && std::fabs(s[i] - r) < kTolerance;
        unsure |= uint64_t(near) << i;
        out[i] = floor ? int(std::floor(s[i])) : int(s[i]);
    }
    return unsure;
}

template <class F> inline void forEachBit(uint64_t bits, F f) {
    while (bits) {
        int i = __builtin_ctzll(bits);
        bits &= bits - 1;
        f(i);
    }
}

// The half-added transforms: dct truncates value + 0.5, idct rounds it down.
void roundedTransform(int* block, bool inverse) {
    const Basis& b = basis();
    alignas(32) double s[64];
    if (inverse)
        product(b.t, block, b.c, s);
    else
        product(b.c, block, b.t, s);
    for (int i = 0; i < 64; ++i)
        s[i] += 0.5;
    alignas(32) int out[64];
    uint64_t unsure = inverse ? integerParts<true>(s, out) : integerParts<false>(s, out);
    forEachBit(unsure, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, inverse, c);
        out[i] = dct_exact::quotient(c, 16, 32, inverse);
    });
    if (!inverse) { // the DC term, 1/8 of the sum, is exact in integers
        int sum = 0;
        for (int i = 0; i < 64; ++i)
            sum += block[i];
        out[0] = (sum + 4) / 8;
    }
    for (int i = 0; i < 64; ++i)
        block[i] = out[i];
}

} // namespace

void dct(int* block) {
    roundedTransform(block, false);
}

void idct(int* block) {
    roundedTransform(block, true);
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
    alignas(32) double s[64];
    product(table->scaled, block, b.t, s);
    alignas(32) int q[64];
    uint64_t unsure = integerParts<false>(s, q);
    forEachBit(unsure, [&](int i) {
        int64_t c[8];
        dct_exact::coordinates(block, i, false, c);
        q[i] = dct_exact::quotient(c, 0, 64 * int64_t(table->quant), false);
    });
    int sum = 0;
    for (int i = 0; i < 64; ++i)
        sum += block[i];
    q[0] = sum / (16 * table->quant);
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
