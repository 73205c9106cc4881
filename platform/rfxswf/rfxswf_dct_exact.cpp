#include "rfxswf/rfxswf_dct_exact.h"

#include <cmath>
#include <cstdlib>

namespace dct_exact {
namespace {

typedef __int128 i128;
typedef unsigned __int128 u128;

// Adds mult * 2cos(m pi/16) to an element in the basis 1, e_1..e_7.
void addE(int c[8], int m, int mult) {
    m %= 32;
    if (m < 0) m += 32;
    if (m > 16) m = 32 - m;
    if (m == 0)
        c[0] += 2 * mult;
    else if (m == 16)
        c[0] -= 2 * mult;
    else if (m < 8)
        c[m] += mult;
    else if (m > 8)
        c[16 - m] -= mult;
}

// weights[uv][xy][k]: coordinates of 32 * 1/4 a(u) a(v) cos((2x+1)u pi/16) cos((2y+1)v pi/16),
// uv = 8 v + u, xy = 8 y + x.
struct Weights {
    signed char w[64][64][8];
    Weights() {
        for (int uv = 0; uv < 64; ++uv)
            for (int xy = 0; xy < 64; ++xy) {
                int u = uv % 8, v = uv / 8, x = xy % 8, y = xy / 8;
                int a = (2 * x + 1) * u, b = (2 * y + 1) * v;
                int c[8] = {};
                if (u == 0 && v == 0) {
                    c[0] = 4; // 32 * 1/4 * 1/2
                } else if (u && v) {
                    addE(c, a - b, 2); // 8 cos A cos B = 2 (e(A-B) + e(A+B))
                    addE(c, a + b, 2);
                } else {
                    int m = u ? a : b; // 8 / sqrt(2) cos M = 2 e_4 e(M) = 2 (e(M+4) + e(M-4))
                    addE(c, m + 4, 2);
                    addE(c, m - 4, 2);
                }
                for (int k = 0; k < 8; ++k)
                    w[uv][xy][k] = static_cast<signed char>(c[k]);
            }
    }
};

const Weights& weights() {
    static const Weights table;
    return table;
}

int sgn(i128 v) {
    return (v > 0) - (v < 0);
}

u128 magnitude(i128 v) {
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

// Compares a * a with 2 * b * b for a, b below 2^126, in 256 bits.
int compareSquareWithTwiceSquare(u128 a, u128 b) {
    auto square = [](u128 x, u128& hi, u128& lo) {
        uint64_t x0 = uint64_t(x), x1 = uint64_t(x >> 64);
        u128 p00 = u128(x0) * x0, p01 = u128(x0) * x1, p11 = u128(x1) * x1;
        u128 mid = p01 << 1; // below 2^128 because x1 < 2^62
        lo = p00 + (mid << 64);
        hi = p11 + (mid >> 64) + (lo < p00 ? 1 : 0);
    };
    u128 ahi, alo, bhi, blo;
    square(a, ahi, alo);
    square(b, bhi, blo);
    u128 bhi2 = (bhi << 1) | (blo >> 127), blo2 = blo << 1;
    if (ahi != bhi2) return ahi < bhi2 ? -1 : 1;
    if (alo != blo2) return alo < blo2 ? -1 : 1;
    return 0;
}

// a + b r, r = sqrt 2.
struct Z2 {
    i128 a, b;
};
Z2 mul(Z2 x, Z2 y) {
    return {x.a * y.a + 2 * x.b * y.b, x.a * y.b + x.b * y.a};
}
Z2 sub(Z2 x, Z2 y) {
    return {x.a - y.a, x.b - y.b};
}
bool small(Z2 x, i128 limit) {
    return magnitude(x.a) < u128(limit) && magnitude(x.b) < u128(limit);
}

// sign(a + b sqrt d) from the signs of a, b and of a^2 - b^2 d.
template <class F> int towerSign(int sa, int sb, F differenceSign) {
    if (sb == 0) return sa;
    if (sa == 0 || sa == sb) return sb;
    return sa * differenceSign();
}

int sign2(Z2 x) {
    return towerSign(sgn(x.a), sgn(x.b),
                     [&] { return compareSquareWithTwiceSquare(magnitude(x.a), magnitude(x.b)); });
}

// P + Q h, h = e_2 = sqrt(2 + r).
struct Z4 {
    Z2 p, q;
};
const Z2 kTwoPlusR{2, 1};
Z4 mul(Z4 x, Z4 y) {
    Z2 qq = mul(mul(x.q, y.q), kTwoPlusR);
    Z2 p = mul(x.p, y.p);
    Z2 q1 = mul(x.p, y.q), q2 = mul(x.q, y.p);
    return {{p.a + qq.a, p.b + qq.b}, {q1.a + q2.a, q1.b + q2.b}};
}
Z4 sub(Z4 x, Z4 y) {
    return {sub(x.p, y.p), sub(x.q, y.q)};
}

// Limits below which the squares of the next step stay within 126 bits: input coordinates below
// 2^25 give differences below 2^60 at the middle step, and those give less than 2^125 at the last.
// Beyond them (block entries far outside pixel and coefficient ranges) long double decides.
const i128 kLimit4 = i128(1) << 60;
const i128 kLimit8 = i128(1) << 25;

int sign4(Z4 x) {
    return towerSign(sign2(x.p), sign2(x.q), [&] {
        // P^2 - Q^2 (2 + r), with coordinates below 2^126 when P and Q are below 2^60.
        Z2 d = sub(mul(x.p, x.p), mul(mul(x.q, x.q), kTwoPlusR));
        return sign2(d);
    });
}

long double approx(const int64_t c[8]) {
    static const long double kPi = 3.141592653589793238462643383279502884L;
    long double s = c[0];
    for (int k = 1; k < 8; ++k)
        s += c[k] * 2 * std::cos(k * kPi / 16);
    return s;
}

} // namespace

void coordinates(const int* block, int i, bool inverse, int64_t coords[8]) {
    const Weights& w = weights();
    for (int k = 0; k < 8; ++k)
        coords[k] = 0;
    for (int j = 0; j < 64; ++j) {
        const signed char* c = inverse ? w.w[j][i] : w.w[i][j];
        int64_t f = block[j];
        for (int k = 0; k < 8; ++k)
            coords[k] += f * c[k];
    }
}

int sign(const int64_t y[8]) {
    for (int k = 0; k < 8; ++k)
        if (std::llabs(y[k]) >= int64_t(kLimit8)) return approx(y) > 0 ? 1 : approx(y) < 0 ? -1 : 0;
    // Y = E + g O with g = e_1 = sqrt(2 + h), E and O in Z[r][h] (see the basis relations
    // e_3 = g (h - 1), e_5 = g (h^2 - h - 1), e_6 = h (r - 1), e_7 = g (h r - 1 - r)).
    Z4 e{{y[0], y[4]}, {y[2] - y[6], y[6]}};
    Z4 o{{i128(y[1]) - y[3] + y[5] - y[7], i128(y[5]) - y[7]}, {i128(y[3]) - y[5], y[7]}};
    return towerSign(sign4(e), sign4(o), [&] {
        // E^2 - O^2 (2 + h)
        Z4 twoPlusH{{2, 0}, {1, 0}};
        Z4 d = sub(mul(e, e), mul(mul(o, o), twoPlusH));
        if (!small(d.p, kLimit4) || !small(d.q, kLimit4)) {
            long double v = approx(y);
            return v > 0 ? 1 : v < 0 ? -1 : 0;
        }
        return sign4(d);
    });
}

int quotient(const int64_t coords[8], int64_t add, int64_t div, bool floor) {
    bool rational = true;
    for (int k = 1; k < 8; ++k)
        rational = rational && coords[k] == 0;
    if (rational) {
        int64_t x = coords[0] + add, q = x / div;
        return int(floor && x % div != 0 && x < 0 ? q - 1 : q);
    }
    // X = coords + add is irrational, so X / div is never an integer: find floor(X / div) exactly;
    // truncation is the floor for X > 0 and one more for X < 0.
    int64_t x[8];
    for (int k = 0; k < 8; ++k)
        x[k] = coords[k];
    x[0] += add;
    int64_t n = int64_t(std::floor(approx(x) / div));
    auto signMinus = [&](int64_t m) {
        int64_t d[8];
        for (int k = 0; k < 8; ++k)
            d[k] = x[k];
        d[0] -= m * div;
        return sign(d);
    };
    while (signMinus(n) < 0)
        --n;
    while (signMinus(n + 1) > 0)
        ++n;
    return int(floor || sign(x) > 0 ? n : n + 1);
}

} // namespace dct_exact
