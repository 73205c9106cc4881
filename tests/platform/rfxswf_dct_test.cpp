#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "rfxswf/rfxswf_dct.h"
#include "rfxswf/rfxswf_dct_exact.h"
#include "rfxswf/rfxswf_dct_impl.h"
#include "rfxswf/rfxswf_dct_kernels.h"

namespace {

// The reference: the formula summed directly in long double; where that sum lies close to a
// truncation boundary, the value is taken in exact arithmetic (see Exact below) when it is
// rational, and the test refuses to judge an irrational value it cannot separate from a boundary.
const long double kPi = 3.141592653589793238462643383279502884L;

long double weight(int u, int v, int x, int y) {
    long double au = u ? 1 : 1 / std::sqrt(2.0L), av = v ? 1 : 1 / std::sqrt(2.0L);
    return au * av / 4 * std::cos((2 * x + 1) * u * kPi / 16) * std::cos((2 * y + 1) * v * kPi / 16);
}

// Elements of Z[2cos(pi/16)] as coordinates over 1, e_1 .. e_7, e_k = 2cos(k pi/16), multiplied
// with e_a e_b = e_(a+b) + e_(a-b): an independent route to the exact values.
struct Exact {
    int64_t c[8] = {};
    static Exact e(int m) { // 2cos(m pi/16)
        Exact r;
        m = ((m % 32) + 32) % 32;
        if (m > 16) m = 32 - m;
        if (m == 0) r.c[0] = 2;
        if (m == 16) r.c[0] = -2;
        if (m > 0 && m < 8) r.c[m] = 1;
        if (m > 8 && m < 16) r.c[16 - m] = -1;
        return r;
    }
    Exact operator*(const Exact& o) const {
        Exact r;
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) {
                int64_t p = c[a] * o.c[b];
                if (!p) continue;
                if (a == 0 || b == 0) {
                    r.c[a + b] += p;
                } else {
                    Exact s = e(a + b), d = e(a - b);
                    for (int k = 0; k < 8; ++k)
                        r.c[k] += p * (s.c[k] + d.c[k]);
                }
            }
        return r;
    }
};

// 32 * weight(u, v, x, y) exactly: 1/2 (2a(u)) (2a(v)) e((2x+1)u) e((2y+1)v), 2a(0) = e_4.
Exact weight32(int u, int v, int x, int y) {
    Exact two;
    two.c[0] = 2;
    Exact p = (u ? two : Exact::e(4)) * (v ? two : Exact::e(4)) * Exact::e((2 * x + 1) * u) *
              Exact::e((2 * y + 1) * v);
    for (int64_t& k : p.c) {
        EXPECT_EQ(k % 2, 0);
        k /= 2;
    }
    return p;
}

struct Reference {
    long double w[64][64]; // [uv][xy]
    Exact w32[64][64];
    Reference() {
        for (int uv = 0; uv < 64; ++uv)
            for (int xy = 0; xy < 64; ++xy) {
                w[uv][xy] = weight(uv % 8, uv / 8, xy % 8, xy / 8);
                w32[uv][xy] = weight32(uv % 8, uv / 8, xy % 8, xy / 8);
            }
    }
};
const Reference& ref() {
    static const Reference* r = new Reference;
    return *r;
}

int undecided = 0;

// value / div + add of output i, for add 0.5 (dct, idct) or 0 (dct2): truncated toward zero for
// the forward transforms, rounded down for the inverse (so the inverse of -1.3 is floor(-0.8) = -1).
int expected(const int* block, int i, bool inverse, long double add, int div) {
    const Reference& r = ref();
    long double s = 0;
    for (int j = 0; j < 64; ++j)
        s += block[j] * (inverse ? r.w[j][i] : r.w[i][j]);
    long double t = s / div + add;
    auto integer = [&](long double v) { return int(inverse ? std::floor(v) : std::trunc(v)); };
    long double n = std::nearbyint(t);
    if (std::fabs(t - n) > 1e-12L) return integer(t);
    Exact x;
    for (int j = 0; j < 64; ++j) {
        const Exact& w = inverse ? r.w32[j][i] : r.w32[i][j];
        for (int k = 0; k < 8; ++k)
            x.c[k] += block[j] * w.c[k];
    }
    for (int k = 1; k < 8; ++k)
        if (x.c[k]) {
            ++undecided;
            return integer(t);
        }
    // value = x / 32, rational: the integer of x / (32 div) + add, in integers
    int64_t num = x.c[0] + int64_t(add * 32 * div), den = 32 * int64_t(div);
    int64_t q = num / den;
    if (inverse && num % den != 0 && num < 0) --q;
    return int(q);
}

std::string text(const std::vector<int>& block) {
    std::string s;
    for (int v : block)
        s += std::to_string(v) + " ";
    return s;
}

// Both forms of the floating-point passes where the processor has AVX2, the baseline otherwise.
std::vector<bool> paths() {
    if (dct_kernels::haveAvx2()) return {false, true};
    return {false};
}

void checkForward(const std::vector<int>& block) {
    // Each output is computed once; the reference is far slower than the transforms.
    int want[64];
    for (int i = 0; i < 64; ++i)
        want[i] = expected(block.data(), i, false, 0.5L, 1);
    for (bool avx2 : paths()) {
        std::vector<int> d = block;
        dct_impl::dct(d.data(), avx2);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(d[i], want[i]) << "dct " << i << (avx2 ? " avx2" : "") << " of " << text(block);
        int scanned[64];
        dct_impl::dctzigzag(block.data(), scanned, true, avx2);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(scanned[k], want[zigzag_order[k]])
                << "dctzigzag " << k << (avx2 ? " avx2" : "") << " of " << text(block);
    }
    for (int q : {1, 2, 3, 8, 16, 31}) {
        dctquant_t table;
        preparequant(&table, q);
        for (int k = 0; k < 64; ++k)
            want[k] = expected(block.data(), zigzag_order[k], false, 0, 2 * q);
        for (bool avx2 : paths()) {
            int out[64];
            dct_impl::dct2(&table, block.data(), out, avx2);
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ(out[k], want[k])
                    << "dct2 q " << q << (avx2 ? " avx2" : "") << " of " << text(block);
        }
    }
}

void checkInverse(const std::vector<int>& block) {
    int want[64];
    for (int i = 0; i < 64; ++i)
        want[i] = expected(block.data(), i, true, 0.5L, 1);
    for (bool avx2 : paths()) {
        std::vector<int> d = block;
        dct_impl::idct(d.data(), avx2);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(d[i], want[i]) << "idct " << i << (avx2 ? " avx2" : "") << " of " << text(block);
    }
}

std::vector<std::vector<int>> extremeBlocks() {
    std::vector<std::vector<int>> blocks;
    blocks.push_back(std::vector<int>(64, 0));
    blocks.push_back(std::vector<int>(64, 255));
    blocks.push_back(std::vector<int>(64, -255));
    for (int v : {1, 4, 12, 20, 100, 132, 255}) { // single samples: sums 4 mod 8 and others
        for (int i : {0, 7, 27, 63}) {
            std::vector<int> b(64, 0);
            b[i] = v;
            blocks.push_back(b);
        }
    }
    std::vector<int> checker(64), stripes(64), ramp(64), sym(64);
    for (int i = 0; i < 64; ++i) {
        int x = i % 8, y = i / 8;
        checker[i] = (x + y) % 2 ? 255 : 0;
        stripes[i] = x % 2 ? 255 : 0;
        ramp[i] = 32 * x + 4 * y;
        // symmetric in x and y about the centre: many coefficients vanish or become rational
        sym[i] = (std::min(x, 7 - x) + 1) * (std::min(y, 7 - y) + 1) * 4 + 4;
    }
    for (const auto& b : {checker, stripes, ramp, sym})
        blocks.push_back(b);
    // At the edge of the single-precision pass's range and just beyond it: the largest sums.
    for (int edge : {512, 513}) {
        std::vector<int> signs(64), half(64);
        for (int i = 0; i < 64; ++i) {
            int x = i % 8, y = i / 8;
            signs[i] = (x + y) % 2 ? edge : -edge;
            half[i] = x < 4 ? edge : -edge;
        }
        blocks.push_back(signs);
        blocks.push_back(half);
        blocks.push_back(std::vector<int>(64, -edge));
    }
    return blocks;
}

} // namespace

TEST(Dct, ZigzagFollowsTheH263ScanAndUnzigzagUndoesIt) {
    int b[64];
    for (int i = 0; i < 64; ++i)
        b[i] = i;
    zigzag(b);
    const int first[] = {0, 1, 8, 16, 9, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(b[k], first[k]);
    EXPECT_EQ(b[63], 63);
    unzigzag(b);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(b[i], i);
}

TEST(Dct, DcOnExactHalvesIsDecidedExactly) {
    // Sum 4 mod 8: F(0,0) = k + 0.5 exactly, so dct gives k + 1.
    for (int sum : {4, 12, 2044, 16316}) {
        std::vector<int> b(64, sum / 64);
        b[0] += sum - (sum / 64) * 64;
        dct(b.data());
        EXPECT_EQ(b[0], sum / 8 + 1) << sum;
    }
    // The inverse of a DC of 4 is 0.5 everywhere: rebuilt as 1.
    int c[64] = {4};
    idct(c);
    for (int v : c)
        EXPECT_EQ(v, 1);
    // dct2 of a flat residual exactly on a multiple of 2 quant.
    dctquant_t table;
    preparequant(&table, 16);
    int r[64], out[64];
    for (int& v : r)
        v = 4; // F(0,0) = 32 = 2 * 16
    dct2(&table, r, out);
    EXPECT_EQ(out[0], 1);
}

// The inverse adds 0.5 and rounds down, for negative values too, as decoders do: a DC of -10 gives
// -1.25 + 0.5 = -0.75 everywhere, rebuilt as -1 (truncation would give 0).
TEST(Dct, InverseRoundsDown) {
    struct Case {
        int dc, value;
    };
    for (const Case& c : {Case{-10, -1}, Case{-12, -1}, Case{-13, -2}, Case{-20, -2}, Case{-4, 0},
                          Case{-5, -1}, Case{3, 0}, Case{4, 1}, Case{12, 2}})
        for (bool avx2 : paths()) {
            std::vector<int> b(64, 0);
            b[0] = c.dc;
            dct_impl::idct(b.data(), avx2);
            for (int v : b)
                ASSERT_EQ(v, c.value) << "DC " << c.dc << (avx2 ? " avx2" : "");
        }
    // Not only the DC shortcut: with AC terms the sums go through the sparse and the full passes,
    // and outputs that lie exactly on an integer.
    std::vector<std::vector<int>> blocks(3, std::vector<int>(64, 0));
    blocks[0][0] = -10;
    blocks[0][1] = 1;
    blocks[1][0] = -4;
    blocks[1][4] = -8; // rational: every sample is -1.5 or 0.5 exactly, rebuilt as -1 and 1
    for (int i = 0; i < 64; i += 3)
        blocks[2][i] = (i % 2 ? -1 : 1) * (i + 5);
    for (const auto& b : blocks) {
        int want[64];
        for (int i = 0; i < 64; ++i)
            want[i] = expected(b.data(), i, true, 0.5L, 1);
        for (bool avx2 : paths()) {
            std::vector<int> d = b;
            dct_impl::idct(d.data(), avx2);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(d[i], want[i]) << i << (avx2 ? " avx2" : "") << " of " << text(b);
        }
    }
}

TEST(Dct, MatchesHighPrecisionFormulaOnExtremeAndRandomBlocks) {
    undecided = 0;
    for (const auto& b : extremeBlocks()) {
        checkForward(b);
        checkInverse(b);
    }
    std::mt19937 rng(4263);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 3000; ++n) {
        std::vector<int> pixels(64), residual(64), coefs(64, 0), rational(64, 0);
        for (int i = 0; i < 64; ++i) {
            pixels[i] = uniform(0, 255);
            residual[i] = uniform(-255, 255);
        }
        // Sparse dequantised levels, as the coder rebuilds them.
        int q = uniform(1, 31);
        for (int k = uniform(1, 10); k > 0; --k) {
            int level = uniform(-20, 20);
            int mag = level ? q * (2 * std::abs(level) + 1) - (q % 2 == 0) : 0;
            coefs[uniform(0, 63)] = std::min(2047, level < 0 ? -mag : mag);
        }
        // Only the positions whose weights are rational: outputs on exact halves abound.
        for (int i : {0, 4, 32, 36})
            rational[i] = uniform(-2048, 2047);
        // Low-contrast blocks: residual values near 0 in a flat area.
        std::vector<int> flat(64, uniform(-8, 8));
        for (int k = uniform(0, 3); k > 0; --k)
            flat[uniform(0, 63)] += uniform(-2, 2);
        checkForward(pixels);
        checkForward(residual);
        checkForward(flat);
        checkInverse(coefs);
        std::vector<int> dense(64);
        for (int& v : dense)
            v = uniform(-300, 300);
        checkInverse(dense);
        checkInverse(rational);
        checkInverse(residual);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(undecided, 0);
}

TEST(Dct, QuantTablesOfTwoCodersAreIndependent) {
    dctquant_t a, b;
    preparequant(&a, 2);
    preparequant(&b, 31);
    std::vector<int> block(64);
    for (int i = 0; i < 64; ++i)
        block[i] = (i * 37) % 255 - 127;
    int out2[64], out31[64];
    dct2(&a, block.data(), out2);
    dct2(&b, block.data(), out31);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(out2[k], expected(block.data(), zigzag_order[k], false, 0, 4));
        EXPECT_EQ(out31[k], expected(block.data(), zigzag_order[k], false, 0, 62));
    }
    preparequant(&a, 2); // same quantiser: the table stays as it is
    EXPECT_EQ(a.quant, 2);
}

TEST(DctExact, SignOfTinyUnitsAndTheirConjugates) {
    // (sqrt 2 - 1)^k and (e_2 - e_1 ...) powers are tiny numbers with large coordinates, the
    // hardest inputs for the exact sign; their signs are known.
    Exact r; // sqrt 2 - 1
    r.c[4] = 1;
    r.c[0] = -1;
    Exact g; // 2cos(pi/16) - 2cos(3pi/16) + ... : a small element, sign from long double
    g.c[1] = 1;
    g.c[3] = -1;
    Exact p;
    p.c[0] = 1;
    Exact pg = p;
    for (int k = 1; k <= 18; ++k) {
        p = p * r;
        EXPECT_EQ(dct_exact::sign(p.c), 1) << k;
        Exact n = p;
        for (int64_t& c : n.c)
            c = -c;
        EXPECT_EQ(dct_exact::sign(n.c), -1) << k;
        pg = pg * g;
        long double v = 0;
        for (int j = 0; j < 8; ++j)
            v += pg.c[j] * (j ? 2 * std::cos(j * kPi / 16) : 1.0L);
        EXPECT_EQ(dct_exact::sign(pg.c), v > 0 ? 1 : -1) << k;
    }
    int64_t zero[8] = {};
    EXPECT_EQ(dct_exact::sign(zero), 0);
    std::mt19937 rng(7);
    for (int n = 0; n < 20000; ++n) {
        int64_t c[8];
        long double v = 0;
        for (int j = 0; j < 8; ++j) {
            c[j] = std::uniform_int_distribution<int64_t>(-1 << 20, 1 << 20)(rng);
            v += c[j] * (j ? 2 * std::cos(j * kPi / 16) : 1.0L);
        }
        if (std::fabs(v) > 1e-9L) {
            ASSERT_EQ(dct_exact::sign(c), v > 0 ? 1 : -1);
        }
        int64_t div = std::uniform_int_distribution<int64_t>(1, 2000)(rng);
        if (std::fabs(v / div - std::nearbyint(v / div)) > 1e-9L) {
            ASSERT_EQ(dct_exact::quotient(c, 0, div, false), int64_t(v / div));
            ASSERT_EQ(dct_exact::quotient(c, 0, div, true), int64_t(std::floor(v / div)));
        }
    }
}
