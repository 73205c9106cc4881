// The AVX2 and the plain forms of the block arithmetic give the same integers, on extreme values
// and on random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VideoEncoder/h263_block_arith.h"

namespace {

struct Values {
    const char* name;
    int lo, hi; // the range the values are drawn from
};

class BlockArith : public testing::TestWithParam<Values> {
  protected:
    std::vector<int> draw(int n, unsigned seed) const {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> d(GetParam().lo, GetParam().hi);
        std::vector<int> v(static_cast<size_t>(n));
        for (int& x : v)
            x = d(rng);
        // The ends of the range and 0 always occur.
        v[0] = GetParam().lo;
        v[1] = GetParam().hi;
        v[2] = 0;
        return v;
    }
    static std::vector<bool> forms() {
        if (h263_arith::haveAvx2()) return {false, true};
        return {false};
    }
};

TEST_P(BlockArith, BothFormsGiveTheSameIntegers) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        const std::vector<int> a = draw(384, seed), b = draw(384, seed + 1000);
        std::vector<std::vector<int>> results;
        for (bool avx2 : forms()) {
            std::vector<int> r;
            for (int quant : {1, 2, 7, 16, 31}) {
                std::vector<int> levels(64);
                h263_arith::quantize64(a.data(), levels.data(), quant, avx2);
                r.insert(r.end(), levels.begin(), levels.end());
            }
            std::vector<int> c = a;
            h263_arith::clampAll(c.data(), 384, 0, 255, avx2);
            r.insert(r.end(), c.begin(), c.end());
            c = a;
            h263_arith::clampAll(c.data(), 384, -127, 127, avx2);
            r.insert(r.end(), c.begin(), c.end());
            std::vector<int> d(384);
            h263_arith::subtract(a.data(), b.data(), d.data(), 384, avx2);
            r.insert(r.end(), d.begin(), d.end());
            c = a;
            h263_arith::addClamped(c.data(), b.data(), 384, avx2);
            r.insert(r.end(), c.begin(), c.end());
            int sum = 0, spread = 0;
            h263_arith::sumAndSpread(a.data(), &sum, &spread, avx2);
            r.push_back(sum);
            r.push_back(spread);
            results.push_back(r);
        }
        for (size_t k = 1; k < results.size(); ++k)
            ASSERT_EQ(results[k], results[0]) << "seed " << seed;
        // The plain form's quotient, worked by hand for one value: -2047 / 62 = -33.01, truncated.
        if (seed == 1) {
            std::vector<int> one(64, 0), levels(64);
            one[5] = -2047;
            h263_arith::quantize64(one.data(), levels.data(), 31, false);
            EXPECT_EQ(levels[5], -33);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, BlockArith,
                         testing::Values(Values{"pixels", 0, 255}, Values{"residuals", -255, 255},
                                         Values{"coefficients", -2048, 2047}, Values{"sums", -32768, 32767}),
                         [](const testing::TestParamInfo<Values>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
