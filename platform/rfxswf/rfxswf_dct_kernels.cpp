/*
 * Computes 8x8 transforms in double precision and reports, as a 64-bit mask, the outputs that lie
 * too near an integer to round with certainty. The basis tables are built once, on first use. Full
 * passes run two matrix multiplications and sparse ones sum a weight table per coefficient;
 * integerParts then makes both integers and mask. A single output is answered with false instead
 * of a mask bit.
 */
#include "rfxswf/rfxswf_dct_kernels.h"

#include <cmath>

namespace dct_kernels {

Basis::Basis() {
    const long double pi = 3.141592653589793238462643383279502884L;
    long double e[64];
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x) {
            long double a = u ? 0.5L : 0.5L / std::sqrt(2.0L);
            e[8 * u + x] = a * std::cos((2 * x + 1) * u * pi / 16);
            c[8 * u + x] = double(e[8 * u + x]);
            t[8 * x + u] = c[8 * u + x];
        }
    // Multiplying the long double values rounds each weight to double only once. For k = 10 (u =
    // 2, v = 1) and xy = 17 (x = 1, y = 2) the weight is e[17] * e[10].
    for (int k = 0; k < 64; ++k)
        for (int xy = 0; xy < 64; ++xy)
            w[k][xy] = double(e[8 * (k % 8) + xy % 8] * e[8 * (k / 8) + xy / 8]);
}

const Basis& basis() {
    static const Basis b;
    return b;
}

FloatBasis::FloatBasis() {
    const Basis& b = basis();
    for (int i = 0; i < 64; ++i)
        c[i] = float(b.c[i]);
}

const FloatBasis& floatBasis() {
    static const FloatBasis f;
    return f;
}

bool forwardOne(const int* in, int i, double scale, double add, int* out, bool avx2) {
    const double* w = basis().w[i];
    double sum = 0;
    if (avx2) {
        sum = weightedSumAvx2(w, in);
    } else {
        for (int j = 0; j < 64; ++j)
            sum += w[j] * in[j];
    }
    const double v = sum * scale + add;
    const double r = std::nearbyint(v);
    // On false, out is left unwritten, so the caller must get the value another way.
    if (r != 0 && std::fabs(v - r) < kTolerance) return false;
    *out = int(v);
    return true;
}

bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

namespace {

// Round to nearest for |x| below 2^51, without a library call.
inline double nearest(double x) {
    // Doubles from 2^52 to 2^53 are spaced 1 apart, so the addition itself rounds and the
    // subtraction is exact: 2.7 gives 3. This needs the default rounding mode and a compiler that
    // does not simplify the expression.
    const double magic = 6755399441055744.0; // 1.5 * 2^52
    return (x + magic) - magic;
}

// Truncation needs no care at 0, which it gives on both sides; rounding down does.
uint64_t integerParts(const double* s, Rule rule, int* out) {
    uint64_t unsure = 0;
    for (int i = 0; i < 64; ++i) {
        double r = nearest(s[i]);
        double gap = s[i] - r;
        bool near = (rule == kFloor || r != 0) && gap < kTolerance && gap > -kTolerance;
        unsure |= uint64_t(near) << i;
        int t = int(s[i]);
        // The cast truncates: -2.5 becomes -2, which lies above the value, so kFloor steps down to
        // -3 while kTruncate keeps -2.
        out[i] = rule == kFloor && double(t) > s[i] ? t - 1 : t;
    }
    return unsure;
}

// out = left * in * right + add, 8x8 matrices.
void product(const double* left, const int* in, const double* right, double add, double* s) {
    double f[64], r[64];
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
}

} // namespace

uint64_t forward(const double* left, const int* in, double add, Rule rule, int* out, bool avx2) {
    if (avx2) return forwardAvx2(left, in, add, rule, out);
    double s[64];
    product(left, in, basis().t, add, s);
    return integerParts(s, rule, out);
}

uint64_t inverse(const int* in, int* out, bool avx2) {
    if (avx2) return inverseAvx2(in, out);
    double s[64];
    // Adding 0.5 before rounding down gives the nearest integer; an exact half such as 2.5 lands
    // on 3 and is marked unsure.
    product(basis().t, in, basis().c, 0.5, s);
    return integerParts(s, kFloor, out);
}

int absSum(const int* in, bool avx2) {
    if (avx2) return absSumAvx2(in);
    int s = 0;
    for (int i = 0; i < 64; ++i)
        s += in[i] < 0 ? -in[i] : in[i];
    return s;
}

bool allEqual(const int* in, bool avx2) {
    if (avx2) return allEqualAvx2(in);
    int differ = 0;
    for (int i = 1; i < 64; ++i)
        differ |= in[i] ^ in[0];
    return differ == 0;
}

uint64_t sparseInverse(const int* in, const unsigned char* nonzero, int count, int* out, bool avx2) {
    if (avx2) return sparseInverseAvx2(in, nonzero, count, out);
    const Basis& b = basis();
    double s[64];
    // With count 0 every value stays 0.5, which becomes 0 with no unsure bit. A position listed
    // twice would be added twice.
    for (double& v : s)
        v = 0.5;
    for (int n = 0; n < count; ++n) {
        double c = in[nonzero[n]];
        const double* w = b.w[nonzero[n]];
        for (int i = 0; i < 64; ++i)
            s[i] += c * w[i];
    }
    return integerParts(s, kFloor, out);
}

} // namespace dct_kernels
