// Which samples a GIF takes at its frame rate, and the delay each taken frame gets.
#include <gtest/gtest.h>

#include <vector>

#include "Filters/GifFramePacer.h"

namespace {

TEST(GifFramePacer, DurationsAndDelays) {
    struct Case {
        int fps;
        int64_t duration;
        int delayMs;
    } cases[] = {
        {1, 10000000, 1000}, {10, 1000000, 100}, {15, 666666, 66}, {30, 333333, 33}, {100, 100000, 10}};
    for (const Case& c : cases) {
        GifFramePacer pacer;
        ASSERT_TRUE(pacer.SetFps(c.fps));
        EXPECT_EQ(pacer.FrameDuration(), c.duration) << c.fps;
        EXPECT_EQ(pacer.DelayMs(), c.delayMs) << c.fps;
    }
    GifFramePacer pacer;
    EXPECT_EQ(pacer.FrameDuration(), 10000000);
    EXPECT_FALSE(pacer.SetFps(0));
    EXPECT_FALSE(pacer.SetFps(-5));
    // A delay below a hundredth of a second cannot be written.
    EXPECT_FALSE(pacer.SetFps(101));
    EXPECT_EQ(pacer.FrameDuration(), 10000000);
}

std::vector<int> Taken(int fps, int64_t sampleLength, int samples) {
    GifFramePacer pacer;
    pacer.SetFps(fps);
    std::vector<int> taken;
    for (int i = 0; i < samples; ++i)
        if (pacer.Take((i + 1) * sampleLength)) taken.push_back(i + 1);
    return taken;
}

TEST(GifFramePacer, TakesByEndTimeFromTheLastTakenFrame) {
    // 25 frames per second into 10: the 3rd, 6th, 9th ... sample, ending at 1.2 s, 2.4 s, 3.6 s.
    EXPECT_EQ(Taken(10, 400000, 10), (std::vector<int>{3, 6, 9}));
    // Same rate on both sides: every sample, the first one included.
    EXPECT_EQ(Taken(30, 333333, 5), (std::vector<int>{1, 2, 3, 4, 5}));
    // A 10 fps source into a 15 fps GIF takes every sample after the first duration.
    EXPECT_EQ(Taken(15, 1000000, 3), (std::vector<int>{1, 2, 3}));
}

TEST(GifFramePacer, DroppedFramesChangeNothing) {
    GifFramePacer pacer;
    pacer.SetFps(10);
    EXPECT_FALSE(pacer.Take(999999));
    EXPECT_EQ(pacer.LastFrameEnd(), 0);
    EXPECT_TRUE(pacer.Take(1000000));
    EXPECT_EQ(pacer.LastFrameEnd(), 1000000);
    EXPECT_FALSE(pacer.Take(INT64_MIN));
    EXPECT_TRUE(pacer.Take(INT64_MAX));
}

} // namespace
