/*
 * Feeds FlvInterleaver pictures and runs of MP3 records, takes the samples it gives out, and
 * parses them back into tags to check order, times and completeness. Payloads carry their own
 * index, so a lost or swapped tag shows up by number. A picture is held until audio at or past the
 * end of its period arrives or the audio ends, and most tests steer that wait by the order of
 * AddVideo, AddAudio, EndVideo and EndAudio. Later tests vary the sample capacity and run long
 * streams to check queue length and times beyond 24 bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLVMux/FlvInterleaver.h"
#include "FLVMux/flv_test_tags.h"

namespace {

using flvtest::Join;
using flvtest::ParseTags;
using flvtest::PayloadIndex;
using flvtest::Records;
using flvtest::Tag;
using flvtest::TakeSamples;

// A picture that names itself: 4 bytes, the little-endian index.
std::vector<uint8_t> Picture(uint32_t i) {
    return {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
}

// The ASSERT inside returns from this helper alone; the calling test goes on, though it is marked
// as failed.
void AddPicture(FlvInterleaver& mux, uint32_t i, bool key = false) {
    const auto p = Picture(i);
    ASSERT_EQ(mux.AddVideo(p.data(), p.size(), key), MuxAdd::Queued);
}

// Adds records first to first + count - 1 as one run in a single AddAudio call, so the index in
// each payload continues across calls.
void AddRecords(FlvInterleaver& mux, uint32_t first, uint32_t count) {
    const auto run = Records(first, count);
    ASSERT_EQ(mux.AddAudio(run.data(), run.size()), MuxAdd::Queued);
}

// Writes tags as type letter and time, such as "v0 a0 a26 ". Each entry ends in a space, the last
// one too, so expected strings need that trailing space.
std::string Describe(const std::vector<Tag>& tags) {
    std::string s;
    for (const auto& t : tags)
        s += (t.type == kFlvTagVideo ? "v" : "a") + std::to_string(t.time) + " ";
    return s;
}

// End of a picture's period in whole milliseconds, counted from the tag's already truncated time.
// At 30 fps the picture at 66 ends at 99 although the next one is stamped 100, so audio at 99
// belongs to the next picture. Converting through 64 bits keeps the cast defined when the sum
// passes 32 bits.
uint32_t Limit(uint32_t videoTime, int fps) {
    return uint32_t(uint64_t(double(videoTime) + 1000.0 / fps));
}

// The file order the interleaving promises: each stream in its own order and complete, and every
// audio tag behind the video tag whose period holds it (audio past the last video's period
// after it).
void ExpectInterleaved(const std::vector<Tag>& tags, int fps, uint32_t videoCount, uint32_t audioCount) {
    uint32_t nextVideo = 0, nextAudio = 0;
    bool haveVideo = false;
    uint32_t limit = 0, previousLimit = 0;
    // Index of the last video tag. Audio behind it has no later picture to wait for, so the upper
    // bound is not applied there.
    size_t lastVideoAt = 0;
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i].type == kFlvTagVideo) lastVideoAt = i;
    for (size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (t.type == kFlvTagVideo) {
            ASSERT_EQ(PayloadIndex(t), nextVideo++) << "video out of order at tag " << i;
            // The old limit becomes the lower bound for the audio that follows: audio earlier than
            // that belonged behind the previous picture. For the first picture the bound is 0.
            previousLimit = limit;
            limit = Limit(t.time, fps);
            haveVideo = true;
            continue;
        }
        ASSERT_EQ(t.type, kFlvTagAudio);
        ASSERT_EQ(PayloadIndex(t), nextAudio++) << "audio out of order at tag " << i;
        // Before the first picture there is no period to compare with, so audio is checked for
        // type and order only. A stream without video stays on this path throughout.
        if (!haveVideo) continue;
        EXPECT_GE(t.time, previousLimit) << "audio " << t.time << " came too late, at tag " << i;
        if (i < lastVideoAt) {
            EXPECT_LT(t.time, limit) << "audio " << t.time << " came too early, at tag " << i;
        }
    }
    // The order checks above cannot notice tags missing from the end of a stream; the totals do.
    EXPECT_EQ(nextVideo, videoCount) << "video tags lost";
    EXPECT_EQ(nextAudio, audioCount) << "audio tags lost";
}

struct ClockCase {
    // One expected tag time per picture, so the length of times also sets how many pictures are
    // added.
    int fps;
    std::vector<uint32_t> times;
};

class FlvVideoTimes : public testing::TestWithParam<ClockCase> {};

TEST_P(FlvVideoTimes, RunningDoubleSum) {
    const ClockCase& c = GetParam();
    // Without sound no picture waits for audio, so each one can be taken and its time read right
    // after it is added.
    FlvInterleaver mux(false, c.fps);
    std::vector<uint32_t> times;
    for (size_t i = 0; i < c.times.size(); ++i) {
        ASSERT_EQ(mux.AddVideo(nullptr, 0, i == 0), MuxAdd::Queued);
        for (const auto& t : ParseTags(Join(TakeSamples(mux))))
            times.push_back(t.time);
    }
    EXPECT_EQ(times, c.times);
}

// The period is summed as a double and cut to whole milliseconds only when written. At 30 fps the
// fourth picture is therefore at 100, where adding a truncated 33 three times would give 99.
INSTANTIATE_TEST_SUITE_P(
    Rates, FlvVideoTimes,
    testing::Values(ClockCase{24, {0, 41, 83, 125, 166, 208, 249, 291}}, ClockCase{25, {0, 40, 80, 120}},
                    ClockCase{15, {0, 66, 133, 200, 266}}, ClockCase{30, {0, 33, 66, 100, 133}}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::to_string(info.param.fps) + "fps"; });

TEST(FlvInterleaver, AudioTimesStepOneMp3Frame) {
    FlvInterleaver mux(true, 30);
    AddRecords(mux, 0, 12);
    // Ending the video first leaves no picture the audio could belong behind, so all twelve
    // records can go out once the audio ends too.
    mux.EndVideo();
    EXPECT_TRUE(mux.EndAudio());
    std::vector<uint32_t> times;
    for (const auto& t : ParseTags(Join(TakeSamples(mux)))) {
        EXPECT_EQ(t.type, kFlvTagAudio);
        EXPECT_EQ(t.codec, 0x2F);
        times.push_back(t.time);
    }
    // One frame lasts 1152 / 44.1 = 26.122 ms. The ninth step reaches 235.1, hence 235, while nine
    // steps of 26 would give 234.
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 26, 52, 78, 104, 130, 156, 182, 208, 235, 261, 287}));
}

// At 30 fps the limits are 33, 66, 99, 133: the first four samples.
TEST(FlvInterleaver, ThirtyFpsExampleWhicheverArrivesFirst) {
    for (bool videoFirst : {true, false}) {
        FlvInterleaver mux(true, 30);
        if (videoFirst) {
            for (uint32_t i = 0; i < 5; ++i)
                AddPicture(mux, i, i == 0);
            // Five pictures alone release nothing: with no audio queued, records for the first
            // period may still come.
            EXPECT_FALSE(mux.SampleDue());
            AddRecords(mux, 0, 7); // 0 .. 156
        } else {
            AddRecords(mux, 0, 7);
            for (uint32_t i = 0; i < 5; ++i)
                AddPicture(mux, i, i == 0);
        }
        // Seven records reach 156. That closes the period ending at 133, but not the one ending at
        // 166, so the fifth picture stays queued in both arrival orders.
        const auto samples = TakeSamples(mux);
        ASSERT_EQ(samples.size(), 4u) << "video 133 waits for audio at or past 166";
        const char* expected[] = {"v0 a0 a26 ", "v33 a52 ", "v66 a78 ", "v100 a104 a130 "};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Describe(ParseTags(samples[i])), expected[i]);
        // The high half of the codec byte tells a key picture (1) from the others (2); AddPicture
        // passed the key flag for picture 0 only.
        EXPECT_EQ(ParseTags(samples[0])[0].codec, 0x12);
        EXPECT_EQ(ParseTags(samples[1])[0].codec, 0x22);
    }
}

TEST(FlvInterleaver, VideoWaitsForAudioAtItsLimit) {
    FlvInterleaver mux(true, 30);
    AddPicture(mux, 0, true);
    AddRecords(mux, 0, 1); // 0
    EXPECT_FALSE(mux.SampleDue());
    // A record at 26 still lies inside the period that ends at 33, so another one for the same
    // picture could follow.
    AddRecords(mux, 1, 1); // 26
    EXPECT_FALSE(mux.SampleDue());
    AddRecords(mux, 2, 1); // 52, at or past 33
    const auto samples = TakeSamples(mux);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(Describe(ParseTags(samples[0])), "v0 a0 a26 ");
}

TEST(FlvInterleaver, RunOfRecordsGivesOneTagEachAndOneSample) {
    FlvInterleaver mux(true, 30);
    AddPicture(mux, 0, true);
    // One call brings 0, 26 and 52. The record at 52 closes the first period without belonging to
    // it, so it stays queued for the next picture and is absent from the sample.
    AddRecords(mux, 0, 3);
    const auto samples = TakeSamples(mux);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(Describe(ParseTags(samples[0])), "v0 a0 a26 ");
}

// With sound turned off there is no limit to wait for. Audio is refused, ending it reports false,
// and the end of the video alone completes the stream, which EndVideo reports once.
TEST(FlvInterleaver, WithoutSoundEachPictureIsOneSampleAtOnce) {
    FlvInterleaver mux(false, 25);
    for (uint32_t i = 0; i < 3; ++i) {
        AddPicture(mux, i, i == 0);
        const auto samples = TakeSamples(mux);
        ASSERT_EQ(samples.size(), 1u);
        const auto tags = ParseTags(samples[0]);
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].codec, i == 0 ? 0x12 : 0x22);
    }
    const auto run = Records(0, 2);
    EXPECT_EQ(mux.AddAudio(run.data(), run.size()), MuxAdd::Refused)
        << "no audio tags in a file without sound";
    EXPECT_FALSE(mux.EndAudio());
    EXPECT_TRUE(mux.EndVideo()) << "the end passes on as soon as the video ends";
    EXPECT_FALSE(mux.EndVideo());
    EXPECT_FALSE(mux.SampleDue());
    EXPECT_EQ(mux.QueuedPackets(), 0u);
}

TEST(FlvInterleaver, EmptySamples) {
    FlvInterleaver mux(true, 30);
    EXPECT_EQ(mux.AddAudio(nullptr, 0), MuxAdd::Nothing);
    const uint8_t none = 0;
    EXPECT_EQ(mux.AddAudio(&none, 0), MuxAdd::Nothing);
    EXPECT_EQ(mux.AddAudio(nullptr, 8), MuxAdd::Nothing) << "no bytes to read";
    EXPECT_EQ(mux.QueuedPackets(), 0u) << "an empty audio sample makes nothing";
    EXPECT_EQ(mux.AddVideo(nullptr, 0, true), MuxAdd::Queued);
    EXPECT_EQ(mux.QueuedPackets(), 1u) << "an empty picture still makes a tag";
    EXPECT_EQ(mux.AddVideo(nullptr, 50, false), MuxAdd::Queued);
    EXPECT_EQ(mux.QueuedPackets(), 2u) << "so does one with no bytes to read";
    mux.EndAudio();
    EXPECT_TRUE(mux.EndVideo());
    const auto bytes = Join(TakeSamples(mux));
    // Two tags of 16 bytes: 11 of header, the codec byte, and 4 of PreviousTagSize. Within a tag,
    // offset 3 is the low byte of DataSize, 6 the low byte of the time and 11 the codec byte. The
    // second picture claimed 50 bytes behind a null pointer and still comes out with DataSize 1.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes[3], 1) << "DataSize 1: the codec byte alone";
    EXPECT_EQ(bytes[11], 0x12);
    EXPECT_EQ(bytes[16 + 3], 1);
    EXPECT_EQ(bytes[16 + 6], 33) << "the second picture's period";
}

// Refused does not mean that nothing was queued: the two whole records ahead of the fault stay in
// and are delivered at 0 and 26. The tails claim 200 bytes where 3 follow, claim a length that
// would wrap if 4 were added in 32 bits, and stop inside the length field.
TEST(FlvInterleaver, MalformedRunsAreReadOnlyUpToTheFault) {
    auto good = Records(0, 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
    } cases[] = {{"length past the end", {200, 0, 0, 0, 1, 2, 3}},
                 {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 1}},
                 {"partial length field", {4, 0, 0}}};
    for (const auto& c : cases) {
        FlvInterleaver mux(true, 30);
        auto run = good;
        run.insert(run.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(mux.AddAudio(run.data(), run.size()), MuxAdd::Refused) << c.name;
        mux.EndVideo();
        mux.EndAudio();
        EXPECT_EQ(Describe(ParseTags(Join(TakeSamples(mux)))), "a0 a26 ") << c.name;
    }
}

// A record of length 0 still stands for one MP3 frame's period: it becomes a tag whose DataSize
// is 1 (the codec byte alone), and the next record's time moves on past it.
TEST(FlvInterleaver, AnEmptyRecordIsATagOfItsOwnPeriod) {
    FlvInterleaver mux(true, 30);
    auto run = Records(0, 1);
    const uint8_t empty[4] = {0, 0, 0, 0};
    run.insert(run.end(), empty, empty + 4);
    const auto more = Records(1, 1);
    run.insert(run.end(), more.begin(), more.end());
    EXPECT_EQ(mux.AddAudio(run.data(), run.size()), MuxAdd::Queued);
    mux.EndVideo();
    mux.EndAudio();
    const auto file = Join(TakeSamples(mux));
    const auto tags = ParseTags(file);
    EXPECT_EQ(Describe(tags), "a0 a26 a52 ");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_TRUE(tags[1].payload.empty());
    // 8, DataSize 00 00 01, time 26, extended 0, stream 0, 0x2F, PreviousTagSize 12.
    const std::vector<uint8_t> tag{8, 0, 0, 1, 0, 0, 26, 0, 0, 0, 0, 0x2F, 0, 0, 0, 12};
    // Offset of the second tag: the first takes 11 bytes of header, 1 codec byte, its payload and
    // 4 bytes of PreviousTagSize.
    const size_t at = 16 + tags[0].payload.size();
    ASSERT_GE(file.size(), at + tag.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(at + tag.size())),
              tag);
}

// A picture lasts 1000 / fps ms, which is no usable period for zero or a negative rate. The object
// can still be constructed; the refusal comes from AddVideo, which queues nothing.
TEST(FlvInterleaver, FrameRateMustBePositive) {
    for (int fps : {0, -25}) {
        FlvInterleaver mux(true, fps);
        EXPECT_EQ(mux.AddVideo(nullptr, 0, true), MuxAdd::Refused);
        EXPECT_EQ(mux.QueuedPackets(), 0u);
    }
}

struct EndCase {
    const char* name;
    int fps;
    uint32_t frames, records;
    bool videoEndsFirst;
};

class FlvEndOfStream : public testing::TestWithParam<EndCase> {};

// Whatever is still queued when both inputs end goes out, in the interleaving's order.
TEST_P(FlvEndOfStream, DeliversEverythingInTimeOrder) {
    const EndCase& c = GetParam();
    FlvInterleaver mux(true, c.fps);
    std::vector<uint8_t> file;
    // Taking samples after each arrival, not just at the end, puts the waiting rule to work while
    // the streams are still open.
    auto take = [&] {
        const auto bytes = Join(TakeSamples(mux));
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    // Arrivals in time order, audio in runs of four records.
    uint32_t v = 0, a = 0;
    while (v < c.frames || a < c.records) {
        // A stream that has run out gets the time 1e300, so the other one is picked until it is
        // used up as well. On a tie the picture goes first.
        const double vt = v < c.frames ? v * 1000.0 / c.fps : 1e300;
        const double at = a < c.records ? a * kFlvMp3FrameMs : 1e300;
        if (vt <= at) {
            AddPicture(mux, v, v % 10 == 0);
            ++v;
        } else {
            const uint32_t n = std::min(4u, c.records - a);
            AddRecords(mux, a, n);
            a += n;
        }
        take();
    }
    // Whichever input ends first reports false, because the other may still deliver; the second
    // end reports true. Repeating the calls afterwards gives true for the audio and false for the
    // video.
    EXPECT_FALSE(c.videoEndsFirst ? mux.EndVideo() : mux.EndAudio());
    take();
    EXPECT_TRUE(c.videoEndsFirst ? mux.EndAudio() : mux.EndVideo());
    EXPECT_TRUE(mux.EndAudio()) << "an end of the audio after the video's passes on again";
    EXPECT_FALSE(mux.EndVideo());
    take();
    EXPECT_EQ(mux.QueuedPackets(), 0u);
    const auto tags = ParseTags(file);
    ExpectInterleaved(tags, c.fps, c.frames, c.records);
}

// The even cases cover ten seconds: 240 pictures at 24 fps or 250 at 25, against 383 records whose
// last one starts at 9,978 ms. The others let one stream run out early or stay empty, with either
// input ending first.
INSTANTIATE_TEST_SUITE_P(Ends, FlvEndOfStream,
                         testing::Values(EndCase{"video_outlasts_audio", 30, 10, 5,
                                                 true}, // the last limits lie past the last audio
                                         EndCase{"video_outlasts_audio_audio_ends_first", 30, 10, 5, false},
                                         EndCase{"audio_outlasts_video", 30, 3, 40, true},
                                         EndCase{"audio_outlasts_video_audio_ends_first", 30, 3, 40, false},
                                         EndCase{"even", 24, 240, 383, true},
                                         EndCase{"even_audio_first", 25, 250, 383, false},
                                         EndCase{"no_audio_at_all", 15, 20, 0, false},
                                         EndCase{"no_video_at_all", 15, 0, 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlvInterleaver, AfterTheAudioEndsVideoGoesOutAtOnce) {
    FlvInterleaver mux(true, 30);
    AddRecords(mux, 0, 2);
    EXPECT_FALSE(mux.EndAudio());
    // The audio has ended at 26, short of the limit of 33. Since no more can come, the picture
    // leaves at once with both records, and the next one goes out alone.
    AddPicture(mux, 0, true);
    EXPECT_EQ(Describe(ParseTags(Join(TakeSamples(mux)))), "v0 a0 a26 ");
    AddPicture(mux, 1);
    EXPECT_EQ(Describe(ParseTags(Join(TakeSamples(mux)))), "v33 ");
}

// Output samples of any capacity carry the same bytes in the same order; tags are cut only when
// one is larger than a whole sample.
TEST(FlvInterleaver, SamplesNeverOverrunTheirCapacity) {
    auto feed = [](FlvInterleaver& mux) {
        std::vector<uint8_t> big(5000, 0x5A);
        EXPECT_EQ(mux.AddVideo(big.data(), big.size(), true), MuxAdd::Queued);
        // At 1 fps the first picture's period ends at 1000. Record 38 starts at 992 and record 39
        // at 1018, so 39 records follow the big picture and 21 the small one. With the two
        // pictures that makes the 62 tags checked below.
        const auto run = Records(0, 60);
        EXPECT_EQ(mux.AddAudio(run.data(), run.size()), MuxAdd::Queued);
        std::vector<uint8_t> small(10, 0x33);
        EXPECT_EQ(mux.AddVideo(small.data(), small.size(), false), MuxAdd::Queued);
        mux.EndVideo();
        mux.EndAudio();
    };
    FlvInterleaver reference(true, 1);
    feed(reference);
    const auto expected = Join(TakeSamples(reference));
    ASSERT_EQ(ParseTags(expected).size(), 62u);

    // The large picture tag takes 5016 bytes and the small one 26. A capacity of 6000 holds either
    // whole, 1000 and 100 cut the large one, and 20, 17 and 1 cut both. The joined bytes must be
    // the same each time.
    for (size_t capacity : {6000u, 1000u, 100u, 20u, 17u, 1u}) {
        FlvInterleaver mux(true, 1);
        feed(mux);
        const auto samples = TakeSamples(mux, capacity);
        EXPECT_EQ(Join(samples), expected) << "capacity " << capacity;
        // Only where the largest tag fits can each sample be parsed alone; at smaller capacities a
        // sample may start or end inside a tag.
        if (capacity >= 5016)
            for (const auto& s : samples)
                ParseTags(s); // whole tags only
        if (capacity == 1000) {
            // The 5016-byte picture tag fills five samples; its last 16 bytes open the sixth, and
            // the audio of its period follows there; the next picture opens the seventh.
            ASSERT_EQ(samples.size(), 7u);
            EXPECT_EQ(ParseTags({samples[5].begin() + 16, samples[5].end()}).size(), 39u);
            EXPECT_EQ(Describe(ParseTags(samples[6])).substr(0, 6), "v1000 ");
        }
    }
}

// Both inputs keep pace for an hour: the queues stay short and everything reaches the file.
TEST(FlvInterleaver, MemoryStaysFlatWhenBothInputsKeepPace) {
    for (bool audioAhead : {false, true}) {
        FlvInterleaver mux(true, 30);
        const uint32_t frames = 30 * 3600;
        const uint32_t records = uint32_t(3600 * 1000 / kFlvMp3FrameMs);
        uint32_t v = 0, a = 0;
        size_t most = 0, tags = 0;
        std::vector<uint8_t> buf(2097152);
        // Drains what is ready and counts tags by stepping over them: 11 header bytes, DataSize
        // from its three big-endian bytes, and 4 bytes of PreviousTagSize, so 15 + DataSize. The
        // count relies on each sample starting at a tag, which holds because the buffer is far
        // larger than these tags.
        auto deliver = [&](bool atEnd) {
            mux.BeginDelivery(atEnd);
            while (mux.SampleWaiting() && mux.SampleReady()) {
                const size_t n = mux.FillSample(buf.data(), buf.size());
                for (size_t pos = 0; pos < n; ++tags)
                    pos += 15 + (buf[pos + 1] << 16 | buf[pos + 2] << 8 | buf[pos + 3]);
            }
        };
        while (v < frames || a < records) {
            // Audio comes in half-second runs, and either a second early or a second late.
            const double shift = audioAhead ? -1000 : 1000;
            const double vt = v < frames ? v * 1000.0 / 30 : 1e300;
            const double at = a < records ? a * kFlvMp3FrameMs + shift : 1e300;
            if (vt <= at) {
                ASSERT_EQ(mux.AddVideo(nullptr, 0, false), MuxAdd::Queued);
                ++v;
            } else {
                // Nineteen records last 496 ms, about half a second; the last run is shortened to
                // what is left.
                const uint32_t n = std::min(19u, records - a);
                const auto run = Records(a, n);
                ASSERT_EQ(mux.AddAudio(run.data(), run.size()), MuxAdd::Queued);
                a += n;
            }
            // Measured after the arrival and before delivery, when the queues are at their
            // longest.
            most = std::max(most, mux.QueuedPackets());
            deliver(false); // one sample after each arrival, as the output pin delivers them
        }
        mux.EndVideo();
        mux.EndAudio();
        deliver(true);
        // A second of lag is about 30 pictures or 38 records, and a run adds 19 more. The bound
        // leaves room above that, yet is tiny beside the 108,000 pictures sent.
        EXPECT_LE(most, 120u) << "queues grew with the length of the export";
        EXPECT_EQ(tags, size_t(frames) + records);
    }
}

// Past 2^24 ms (about 4 h 40 min) the times keep counting in TimestampExtended, and the
// interleaving goes on by the whole time.
TEST(FlvInterleaver, LongExportsKeepTheirTimesAndOrder) {
    FlvInterleaver mux(true, 1);
    // The last picture is at 16,799,000 ms, just past 2^24 = 16,777,216, so the final pictures
    // need the extended time byte.
    const uint32_t frames = 16800; // to 16,799 s
    const uint32_t records = uint32_t(16800 * 1000 / kFlvMp3FrameMs);
    uint32_t v = 0, a = 0;
    std::vector<Tag> tags;
    auto take = [&] {
        for (const auto& s : TakeSamples(mux, 4096))
            for (auto& t : ParseTags(s))
                tags.push_back(std::move(t));
    };
    while (v < frames || a < records) {
        const double vt = v < frames ? v * 1000.0 : 1e300;
        const double at = a < records ? a * kFlvMp3FrameMs : 1e300;
        if (vt <= at) {
            AddPicture(mux, v);
            ++v;
        } else {
            // Forty records last about 1,045 ms, a little more than one picture's period at 1 fps,
            // so a single run can close a period by itself.
            const uint32_t n = std::min(40u, records - a);
            AddRecords(mux, a, n);
            a += n;
        }
        take();
    }
    mux.EndVideo();
    mux.EndAudio();
    take();
    EXPECT_EQ(mux.QueuedPackets(), 0u);
    ExpectInterleaved(tags, 1, frames, records);
    // Both clocks are running double sums, with no break where the times pass 24 bits.
    double audioClock = 0;
    // Expected audio times are built by adding the frame length once per tag. A product of index
    // and length could round differently and land on another millisecond.
    uint32_t audioIndex = 0;
    bool sawExtended = false;
    for (const auto& t : tags) {
        if (t.type == kFlvTagVideo) {
            EXPECT_EQ(t.time, PayloadIndex(t) * 1000u);
        } else {
            ASSERT_EQ(PayloadIndex(t), audioIndex++);
            EXPECT_EQ(t.time, uint32_t(audioClock));
            audioClock += 1152 * 1000.0 / 44100;
        }
        // Picture 16,778 is the first one past 24 bits. The flag proves that the run got that far,
        // since the time checks alone would also pass on a shorter stream.
        sawExtended |= t.time >= 0x1000000;
    }
    EXPECT_TRUE(sawExtended);
}

} // namespace
