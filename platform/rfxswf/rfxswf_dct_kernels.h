// The floating-point passes of the 8x8 transforms. Each returns, besides the integers it made of
// its values, the set of outputs (bit i for raster index i) that lay too near an integer
// for double precision to decide; the caller decides those exactly.
#pragma once
#include <cstdint>

namespace dct_kernels {

// How a value becomes an integer: toward zero (the forward transforms) or down (the inverse).
enum Rule { kTruncate, kFloor };

// Far more than the error of the passes for block entries up to 32768, far less than the
// distance from a boundary of any value not on one.
constexpr double kTolerance = 1e-6;

// basis[u][x] = 1/2 a(u) cos((2x+1) u pi/16) and its transpose; w[k][xy] the inverse weight of
// coefficient k = 8 v + u at sample xy = 8 y + x.
struct Basis {
    alignas(32) double c[64];
    alignas(32) double t[64];
    alignas(32) double w[64][64];
    Basis();
};
const Basis& basis();

bool haveAvx2();

// out = left * in * basis^T + add, made integers by rule. left is the basis or the basis scaled
// by a constant (row v of it even or odd about its middle as v is).
uint64_t forward(const double* left, const int* in, double add, Rule rule, int* out, bool avx2);
// out = basis^T * in * basis + 0.5, rounded down.
uint64_t inverse(const int* in, int* out, bool avx2);
// The same from the count coefficients at raster positions nonzero (the others 0).
uint64_t sparseInverse(const int* in, const unsigned char* nonzero, int count, int* out, bool avx2);

// The forward pass in single precision, eight values at a time, for blocks whose entries lie
// within kFloatRange (pixels and their differences): the error of its values stays below 0.006
// there, so one farther than kFloatTolerance from an integer truncates as the exact value would.
// The others (bits in unsure; 0 is never unsure) are decided again with forwardOne. left and
// basis in single precision, rows as in forward. False, and nothing done, for a block with a
// larger entry.
constexpr int kFloatRange = 512;
constexpr float kFloatTolerance = 1.0f / 32;
struct FloatBasis {
    alignas(32) float c[64];
    FloatBasis();
};
const FloatBasis& floatBasis();
bool forwardFloatAvx2(const float* left, const float* basis, const int* in, float add, int* out,
                      uint64_t* unsure);
// One forward output in double precision: scale * sum over xy of w[i][xy] in[xy] + add, made an
// integer toward zero; false when it lies within kTolerance of a non-zero integer.
bool forwardOne(const int* in, int i, double scale, double add, int* out, bool avx2);
double weightedSumAvx2(const double* w, const int* in);

// The sum of |in[i]| over the 64 entries, and whether all 64 are equal.
int absSum(const int* in, bool avx2);
bool allEqual(const int* in, bool avx2);

// The AVX2 and FMA forms (rfxswf_dct_avx2.cpp), for processors that have them.
uint64_t forwardAvx2(const double* left, const int* in, double add, Rule rule, int* out);
uint64_t inverseAvx2(const int* in, int* out);
uint64_t sparseInverseAvx2(const int* in, const unsigned char* nonzero, int count, int* out);
int absSumAvx2(const int* in);
bool allEqualAvx2(const int* in);

} // namespace dct_kernels
