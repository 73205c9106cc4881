/*
 * Checks how many MP3 frames the pacer puts in the sound block of each SWF frame, and the sample
 * count and seek value written with them. PlanBlock() is given the number of MP3 frames queued and
 * moves the running totals on only when it succeeds, so the tests call it frame after frame and
 * follow those totals. Further tests cover too few frames, the end of the stream and rates that
 * cannot be paced.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SWFMux/SwfSoundPacer.h"

namespace {
// More MP3 frames than any block here needs, so a plan never fails for want of input.
constexpr size_t kPlenty = 1 << 20;
}

// Each block adds MP3 frames until the samples taken reach the target, which then grows by 4410.
// Block 2 starts at 1152 with target 4410 and needs three frames to get to 4608. From there the
// seek changes by 4410 minus the block's samples: 0 + 4410 - 3456 = 954, then 954 + 4410 - 4608 =
// 756.
TEST(SwfSoundPacer, At44100HzAnd10FpsTheFirstEightBlocks) {
    struct Row {
        int k;
        int sampleCount, seekWritten;
        int64_t sAfter;
        double bAfter;
        int nextSeek;
    } rows[] = {
        {1, 1152, 0, 1152, 4410, 0},        {3, 3456, 0, 4608, 8820, 954},
        {4, 4608, 954, 9216, 13230, 756},   {4, 4608, 756, 13824, 17640, 558},
        {4, 4608, 558, 18432, 22050, 360},  {4, 4608, 360, 23040, 26460, 162},
        {3, 3456, 162, 26496, 30870, 1116}, {4, 4608, 1116, 31104, 35280, 918},
    };
    SwfSoundPacer pacer(44100, 10);
    ASSERT_TRUE(pacer.Valid());
    EXPECT_EQ(pacer.SamplesPerSwfFrame(), 4410);
    int n = 1;
    for (const Row& r : rows) {
        SwfSoundPacer::Block b;
        ASSERT_TRUE(pacer.PlanBlock(kPlenty, &b)) << n;
        EXPECT_FALSE(b.bEmpty);
        EXPECT_EQ(b.nMp3Frames, r.k) << n;
        EXPECT_EQ(b.wSampleCount, r.sampleCount) << n;
        EXPECT_EQ(b.nSeekSamples, r.seekWritten) << n;
        EXPECT_EQ(pacer.SamplesTaken(), r.sAfter) << n;
        EXPECT_EQ(pacer.SampleTarget(), r.bAfter) << n;
        EXPECT_EQ(pacer.SeekSamples(), r.nextSeek) << n;
        EXPECT_LT(pacer.AudioFrames(), double(n)); // the audio never runs ahead: no empty block
        // Frame() is already the number of the next block, so n is raised here, after its last use
        // for this row.
        EXPECT_EQ(pacer.Frame(), ++n);
    }
}

// A SWF frame lasts 882 samples and an MP3 frame 1152, so the audio gains 270 each time until a
// frame is left empty. Over 70 frames 54 blocks carry sound: 62208 samples against 61740.
TEST(SwfSoundPacer, At50FpsTheAudioRunsAheadAndSomeFramesGetEmptyBlocks) {
    SwfSoundPacer pacer(44100, 50);
    std::vector<int> empty;
    // One element more than the frames, so that the frame number itself is the index.
    std::vector<int> seek(71, 0);
    std::vector<int> frames(71, 0);
    for (int n = 1; n <= 70; ++n) {
        SwfSoundPacer::Block b;
        ASSERT_TRUE(pacer.PlanBlock(kPlenty, &b));
        if (b.bEmpty) {
            empty.push_back(n);
            EXPECT_EQ(b.nMp3Frames, 0);
        } else {
            EXPECT_EQ(b.nMp3Frames, 1) << n; // one MP3 frame is longer than a SWF frame
            EXPECT_EQ(b.wSampleCount, 1152);
        }
        seek[size_t(n)] = b.nSeekSamples;
        frames[size_t(n)] = b.nMp3Frames;
    }
    // Frame 64 is empty because A, grown by F 49 times, is 64.00000000000004 rather than 64.
    EXPECT_EQ(empty, (std::vector<int>{5, 9, 13, 18, 22, 26, 30, 35, 39, 43, 47, 52, 56, 60, 64, 69}));
    EXPECT_EQ(frames[65], 1);
    EXPECT_EQ(seek[1], 0);
    EXPECT_EQ(seek[2], 0);
    EXPECT_EQ(seek[3], -270);
    EXPECT_EQ(seek[4], -540);
    EXPECT_EQ(seek[6], -810);
    // The empty frame 5 adds its 882 samples as well: -810 + 2 * 882 - 1152 = -198.
    EXPECT_EQ(seek[7], -198);
}

// A failed plan must leave no mark, because the same block is planned again once more MP3 frames
// have arrived.
TEST(SwfSoundPacer, TooFewFramesQueuedUndoesTheCount) {
    SwfSoundPacer pacer(44100, 10);
    SwfSoundPacer::Block b;
    ASSERT_TRUE(pacer.PlanBlock(1, &b));
    int64_t s = pacer.SamplesTaken();
    double a = pacer.AudioFrames();
    double target = pacer.SampleTarget();
    // Frame 2 needs three MP3 frames; two are queued.
    EXPECT_FALSE(pacer.PlanBlock(2, &b));
    EXPECT_EQ(pacer.SamplesTaken(), s);
    // Allows for rounding in the floating-point total, while the sample count must match exactly.
    EXPECT_DOUBLE_EQ(pacer.AudioFrames(), a);
    EXPECT_EQ(pacer.SampleTarget(), target);
    EXPECT_EQ(pacer.Frame(), 2);
    EXPECT_EQ(pacer.SeekSamples(), 0);
    ASSERT_TRUE(pacer.PlanBlock(3, &b)); // a third has arrived
    EXPECT_EQ(b.nMp3Frames, 3);
    EXPECT_EQ(pacer.SeekSamples(), 954);
}

TEST(SwfSoundPacer, AtTheEndTheFramesLeftMakeALastBlock) {
    SwfSoundPacer pacer(44100, 10);
    SwfSoundPacer::Block b;
    ASSERT_TRUE(pacer.PlanBlock(1, &b));
    EXPECT_FALSE(pacer.PlanBlockAtEnd(0, &b)); // nothing left, nothing to build
    // At the end a short block is accepted: 1152 + 2 * 1152 = 3456 samples, still below the target
    // of 4410.
    ASSERT_TRUE(pacer.PlanBlockAtEnd(2, &b));  // frame 2 would need 3
    EXPECT_EQ(b.nMp3Frames, 2);
    EXPECT_EQ(b.wSampleCount, 2304);
    EXPECT_EQ(pacer.SamplesTaken(), 3456);
    EXPECT_EQ(pacer.Frame(), 3);
    ASSERT_TRUE(pacer.PlanBlockAtEnd(100, &b)); // enough for a whole block: the usual one
    EXPECT_EQ(b.nMp3Frames, 5);                 // 3456 -> 9216 >= 8820
}

// 22050 Hz is the last rate with 576 samples in an MP3 frame; anything above it has 1152.
TEST(SwfSoundPacer, SamplesPerMp3FrameByRate) {
    EXPECT_EQ(SwfSoundPacer::SamplesPerMp3Frame(22050), 576);
    EXPECT_EQ(SwfSoundPacer::SamplesPerMp3Frame(22051), 1152);
    EXPECT_EQ(SwfSoundPacer::SamplesPerMp3Frame(11025), 576);
    EXPECT_EQ(SwfSoundPacer::SamplesPerMp3Frame(44100), 1152);
    EXPECT_EQ(SwfSoundPacer(22050, 10).SamplesPerMp3Frame(), 576);
    EXPECT_EQ(SwfSoundPacer(22051, 10).SamplesPerMp3Frame(), 1152);
}

TEST(SwfSoundPacer, RatesThatCannotBePacedAreRefused) {
    struct Case {
        int rate, fps;
        bool valid;
    } cases[] = {{44100, 0, false}, {44100, -5, false}, {0, 10, false},
                 {-1, 10, false},   {44100, 1, true},   {1, 1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(SwfSoundPacer::AcceptsRates(c.rate, c.fps), c.valid) << c.rate << "/" << c.fps;
        SwfSoundPacer pacer(c.rate, c.fps);
        EXPECT_EQ(pacer.Valid(), c.valid);
        SwfSoundPacer::Block b;
        // A pacer with refused rates can still be constructed, but it plans nothing, even with
        // plenty queued.
        if (!c.valid) {
            EXPECT_FALSE(pacer.PlanBlock(kPlenty, &b));
            EXPECT_FALSE(pacer.PlanBlockAtEnd(kPlenty, &b));
        }
    }
}

TEST(SwfSoundPacer, AFrameRateAboveTheSampleRateStillMovesOn) {
    // SPF is 0: every block takes one MP3 frame and the many frames in between stay empty.
    SwfSoundPacer pacer(100, 1000);
    int built = 0, empty = 0;
    for (int i = 0; i < 2000; ++i) {
        SwfSoundPacer::Block b;
        // An empty block counts as success too, so each of the 2000 calls must return true.
        ASSERT_TRUE(pacer.PlanBlock(kPlenty, &b));
        (b.bEmpty ? empty : built)++;
    }
    EXPECT_GT(built, 0);
    EXPECT_GT(empty, built);
}
