// The frame rate that a frame duration in 100-ns units stands for, as the time base a coder and a
// container count in: integer and NTSC rates exactly, whether the duration was rounded or
// truncated, anything else reduced or approximated within the terms allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dshow/filters/frametime.h"

namespace {

constexpr int kMpeg4 = 65535; // the MPEG-4 encoder's largest time-base term

TEST(FrameTimeBase, EveryIntegerRateTruncatedOrRounded) {
    for (int fps = 1; fps <= 120; ++fps) {
        const int64_t truncated = 10000000 / fps, rounded = (10000000 + fps / 2) / fps;
        for (int64_t duration : {truncated, rounded}) {
            const FrameTimeBase tb = FrameTimeBaseOf(duration, kMpeg4);
            EXPECT_EQ(tb.num, 1) << fps << " fps from " << duration;
            EXPECT_EQ(tb.den, fps) << fps << " fps from " << duration;
            EXPECT_TRUE(tb.exact);
        }
    }
}

struct Case {
    const char* name;
    int64_t duration;
    int maxTerm;
    int num, den;
    bool exact;
};

class FrameTimeBaseCases : public testing::TestWithParam<Case> {};

TEST_P(FrameTimeBaseCases, TimeBase) {
    const Case& c = GetParam();
    const FrameTimeBase tb = FrameTimeBaseOf(c.duration, c.maxTerm);
    EXPECT_EQ(tb.num, c.num);
    EXPECT_EQ(tb.den, c.den);
    EXPECT_EQ(tb.exact, c.exact);
    EXPECT_LE(tb.den, c.maxTerm);
    EXPECT_LE(tb.num, c.maxTerm);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, FrameTimeBaseCases,
    testing::Values(
        // NTSC as a host rounds it (333,667 and 417,083) or truncates it (333,666 and 417,083).
        Case{"ntsc_30_rounded", 333667, kMpeg4, 1001, 30000, true},
        Case{"ntsc_30_truncated", 333666, kMpeg4, 1001, 30000, true},
        Case{"ntsc_24", 417083, kMpeg4, 1001, 24000, true},
        Case{"ntsc_60", 166833, kMpeg4, 1001, 60000, true},
        // 120000/1001 does not fit 16 bits: approximated.
        Case{"ntsc_120_approximated", 83417, kMpeg4, 457, 54785, false},
        Case{"ntsc_120_in_a_container", 83417, INT32_MAX, 1001, 120000, true},
        // A rate of no family, reduced exactly when it fits, else approximated.
        Case{"fits", 250000, kMpeg4, 1, 40, true}, Case{"a_half_second", 5000000, kMpeg4, 1, 2, true},
        Case{"two_seconds", 20000000, kMpeg4, 2, 1, true},
        Case{"odd_exact_in_a_container", 123450, INT32_MAX, 2469, 200000, true},
        // Beyond what the terms can hold: their nearest.
        Case{"too_short", 7, kMpeg4, 1, kMpeg4, false},
        // No duration: 25 fps.
        Case{"zero", 0, kMpeg4, 1, 25, true}, Case{"negative", -333333, kMpeg4, 1, 25, true}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(FrameTimeBase, AnApproximationStaysCloseToTheDuration) {
    for (int64_t duration : {123450LL, 83417LL, 999999LL, 3333001LL}) {
        const FrameTimeBase tb = FrameTimeBaseOf(duration, kMpeg4);
        EXPECT_FALSE(tb.exact) << duration;
        EXPECT_NEAR(double(tb.num) / tb.den * 1e7, double(duration), double(duration) * 1e-4) << duration;
    }
}

} // namespace
