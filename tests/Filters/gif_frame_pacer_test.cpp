// Which frames of a source a GIF takes at its rate, and when each one shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Filters/GifFramePacer.h"

namespace {

struct Sample {
    int64_t start, end;
};

// Frames of a num/den source from first to first + count, stamped as a source stamps them.
std::vector<Sample> Source(int num, int den, int count, int64_t offset = 0) {
    std::vector<Sample> s;
    for (int k = 0; k < count; ++k)
        s.push_back({offset + k * GifFramePacer::kSecond * den / num,
                     offset + (k + 1) * GifFramePacer::kSecond * den / num});
    return s;
}

struct PaceCase {
    std::string name;
    int fps;
    std::vector<Sample> samples;
    std::vector<int> taken;       // the samples taken, by index
    std::vector<int64_t> shownAt; // when each shows, in hundredths
    int64_t endAt;                // the end of the last sample, in hundredths
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

class GifFramePacing : public testing::TestWithParam<PaceCase> {};

TEST_P(GifFramePacing, TakesTheFrameOnShowAtEachTick) {
    const PaceCase& c = GetParam();
    GifFramePacer pacer;
    ASSERT_TRUE(pacer.SetFps(c.fps));
    std::vector<int> taken;
    std::vector<int64_t> shownAt;
    for (size_t i = 0; i < c.samples.size(); ++i)
        if (pacer.Take(c.samples[i].start, c.samples[i].end)) {
            taken.push_back(int(i));
            shownAt.push_back(pacer.ShownAt());
            EXPECT_EQ(pacer.LastFrameEnd(), c.samples[i].end);
        }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(shownAt, c.shownAt);
    EXPECT_EQ(pacer.EndAt(), c.endAt);
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifFramePacing,
    testing::Values(
        // 40 ms frames at ticks of 100 ms: the frames on show at 0, 100, 200 and 300 ms.
        PaceCase{"Fps25Into10", 10, Source(25, 1, 10), {0, 2, 5, 7}, {0, 10, 20, 30}, 40},
        PaceCase{"Fps30Into10", 10, Source(30, 1, 12), {0, 3, 6, 9}, {0, 10, 20, 30}, 40},
        PaceCase{"Fps24Into15", 15, Source(24, 1, 8), {0, 1, 3, 4, 6}, {0, 7, 13, 20, 27}, 33},
        PaceCase{"SameRate30", 30, Source(30, 1, 5), {0, 1, 2, 3, 4}, {0, 3, 7, 10, 13}, 17},
        // The first frame, a little longer than a tick, passes two of them.
        PaceCase{"NtscInto30", 30, Source(30000, 1001, 4), {0, 1, 2, 3}, {0, 7, 10, 13}, 13},
        // Frames longer than a tick: each is taken once and shows over the ticks it covers.
        PaceCase{"Fps10Into30", 30, Source(10, 1, 3), {0, 1, 2}, {0, 10, 20}, 30},
        // Ticks less than 2 hundredths after the last frame take nothing.
        PaceCase{"Fps60", 60, Source(60, 1, 7), {0, 1, 3, 4, 6}, {0, 2, 5, 7, 10}, 12},
        PaceCase{"Fps100", 100, Source(100, 1, 5), {0, 2, 4}, {0, 2, 4}, 5},
        // Ticks count from the first frame, wherever the stream starts.
        PaceCase{"StartsLater", 10, Source(25, 1, 6, 50000000), {0, 2, 5}, {0, 10, 20}, 24},
        // A gap: the frame before it shows until the next one comes.
        PaceCase{
            "Gap", 10, {{0, 1000000}, {5000000, 6000000}, {6000000, 7000000}}, {0, 1, 2}, {0, 50, 60}, 70},
        // A frame that lasts no time shows at no tick, nor does one from before the first.
        PaceCase{"EmptyAndEarlyFrames",
                 10,
                 {{0, 0}, {1000000, 2000000}, {0, 1000000}, {2000000, 3000000}},
                 {1, 3},
                 {0, 10},
                 20}),
    [](const testing::TestParamInfo<PaceCase>& info) { return info.param.name; });

TEST(GifFramePacer, RatesItTakes) {
    GifFramePacer pacer;
    EXPECT_EQ(pacer.Fps(), 1);
    EXPECT_TRUE(pacer.SetFps(100));
    EXPECT_EQ(pacer.Fps(), 100);
    for (int fps : {0, -5, 101}) {
        EXPECT_FALSE(pacer.SetFps(fps)) << fps;
        EXPECT_EQ(pacer.Fps(), 100);
    }
}

TEST(GifFramePacer, TimesAtTheTypesLimitsDoNotWrap) {
    GifFramePacer pacer;
    ASSERT_TRUE(pacer.SetFps(100));
    EXPECT_TRUE(pacer.Take(INT64_MIN, INT64_MIN + 1));
    EXPECT_EQ(pacer.ShownAt(), 0);
    EXPECT_TRUE(pacer.Take(INT64_MIN + 1, INT64_MAX));
    EXPECT_GT(pacer.ShownAt(), 0);
    EXPECT_FALSE(pacer.Take(0, INT64_MAX));
    EXPECT_GT(pacer.EndAt(), 0);
}

} // namespace
