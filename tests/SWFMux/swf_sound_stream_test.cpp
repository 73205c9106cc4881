#include <gtest/gtest.h>

#include <vector>

#include "SWFMux/SwfSoundStream.h"
#include "support/swf_tags.h"

namespace {
using Split = SwfSoundStream::SplitResult;

// A run of records, each the given length, each filled with its own index + 1.
std::vector<uint8_t> records(const std::vector<uint32_t>& lengths, uint8_t first = 1) {
    std::vector<uint8_t> run;
    uint8_t fill = first;
    for (uint32_t n : lengths) {
        for (int i = 0; i < 4; ++i)
            run.push_back(uint8_t(n >> (8 * i)));
        run.insert(run.end(), n, fill++);
    }
    return run;
}

std::vector<uint8_t> bytes(const SwfMuxChunk& c) {
    return std::vector<uint8_t>(c.Data(), c.Data() + c.Length());
}

SwfTagRecord parseOne(const SwfMuxChunk& c) {
    std::vector<SwfTagRecord> tags;
    EXPECT_TRUE(ParseSwfTags(c.Data(), c.Length(), &tags));
    EXPECT_EQ(tags.size(), 1u);
    return tags.empty() ? SwfTagRecord{} : tags[0];
}
} // namespace

TEST(SwfSoundStream, FirstBlockAt44100Hz) {
    SwfSoundStream stream(44100, 10);
    std::vector<uint8_t> run = records({418});
    ASSERT_EQ(stream.AddRecords(run.data(), run.size()), Split::Ok);
    SwfMuxChunk block;
    ASSERT_TRUE(stream.BuildBlock(&block));
    std::vector<uint8_t> expected = {0xFF, 0x04, 0xA6, 0x01, 0x00, 0x00, 0x80, 0x04, 0x00, 0x00};
    expected.insert(expected.end(), 418, 1);
    EXPECT_EQ(bytes(block), expected);
    EXPECT_FALSE(stream.BuildBlock(&block)); // frame 2 needs three more
}

TEST(SwfSoundStream, EveryRecordIsOneElementAlsoAnEmptyOne) {
    SwfSoundStream stream(44100, 10);
    std::vector<uint8_t> run = records({5, 0, 7});
    ASSERT_EQ(stream.AddRecords(run.data(), run.size()), Split::Ok);
    EXPECT_EQ(stream.QueuedMp3Frames(), 3u);
    SwfMuxChunk block;
    ASSERT_TRUE(stream.BuildBlock(&block)); // frame 1: the first record
    std::vector<uint8_t> more = records({9}, 4);
    ASSERT_EQ(stream.AddRecords(more.data(), more.size()), Split::Ok);
    ASSERT_TRUE(stream.BuildBlock(&block)); // frame 2: three records, the empty one adds no bytes
    SwfTagRecord tag = parseOne(block);
    EXPECT_EQ(tag.code, 19);
    std::vector<uint8_t> body = {0x80, 0x0D, 0x00, 0x00}; // 3456 samples, seek 0
    body.insert(body.end(), 7, 3);
    body.insert(body.end(), 9, 4);
    EXPECT_EQ(tag.body, body);
    EXPECT_EQ(stream.QueuedMp3Frames(), 0u);
}

TEST(SwfSoundStream, TooFewRecordsWaitForTheNextArrival) {
    SwfSoundStream stream(44100, 10);
    std::vector<uint8_t> run = records({10, 10, 10});
    stream.AddRecords(run.data(), run.size());
    SwfMuxChunk block;
    ASSERT_TRUE(stream.BuildBlock(&block));
    EXPECT_FALSE(stream.BuildBlock(&block)); // two queued, three needed
    EXPECT_EQ(stream.QueuedMp3Frames(), 2u);
    EXPECT_EQ(stream.Pacer().SamplesTaken(), 1152);
    std::vector<uint8_t> third = records({10});
    stream.AddRecords(third.data(), third.size());
    ASSERT_TRUE(stream.BuildBlock(&block));
    EXPECT_EQ(parseOne(block).body.size(), 4u + 30u);
}

TEST(SwfSoundStream, EmptyBlocksAndNegativeSeekSamplesAt50Fps) {
    SwfSoundStream stream(44100, 50);
    std::vector<uint32_t> lengths(80, 3);
    std::vector<uint8_t> run = records(lengths);
    stream.AddRecords(run.data(), run.size());
    std::vector<SwfMuxChunk> blocks;
    SwfMuxChunk block;
    while (blocks.size() < 65 && stream.BuildBlock(&block))
        blocks.push_back(block);
    ASSERT_EQ(blocks.size(), 65u);
    EXPECT_EQ(bytes(blocks[4]), (std::vector<uint8_t>{0xC0, 0x04}));  // frame 5
    EXPECT_EQ(bytes(blocks[63]), (std::vector<uint8_t>{0xC0, 0x04})); // frame 64
    EXPECT_EQ(parseOne(blocks[64]).body.size(), 4u + 3u);             // frame 65: one MP3 frame
    std::vector<uint8_t> third = parseOne(blocks[2]).body;
    ASSERT_GE(third.size(), 4u);
    EXPECT_EQ(third[2], 0xF2); // SeekSamples -270 as two's complement
    EXPECT_EQ(third[3], 0xFE);
}

TEST(SwfSoundStream, TheFramesLeftAtTheEndAreWrittenNotLost) {
    SwfSoundStream stream(44100, 10);
    std::vector<uint8_t> run = records({11, 12, 13});
    stream.AddRecords(run.data(), run.size());
    SwfMuxChunk block;
    ASSERT_TRUE(stream.BuildBlock(&block));
    ASSERT_FALSE(stream.BuildBlock(&block)); // two left, frame 2 needs three
    ASSERT_TRUE(stream.BuildBlockAtEnd(&block));
    SwfTagRecord tag = parseOne(block);
    std::vector<uint8_t> body = {0x00, 0x09, 0x00, 0x00}; // 2 x 1152 samples
    body.insert(body.end(), 12, 2);
    body.insert(body.end(), 13, 3);
    EXPECT_EQ(tag.body, body);
    EXPECT_FALSE(stream.BuildBlockAtEnd(&block));
    EXPECT_EQ(stream.QueuedMp3Frames(), 0u);
}

TEST(SwfSoundStream, RecordsRunningPastTheSampleAreDropped) {
    struct Case {
        std::vector<uint8_t> data;
        size_t whole; // records taken before the broken one
    } cases[] = {
        {{2, 0, 0, 0, 9, 9, 5, 0, 0, 0, 1, 2}, 1}, // the second record claims 5 bytes, 2 are there
        {{2, 0, 0, 0, 9, 9, 1, 0}, 1},             // half a length word
        {{0xFF, 0xFF, 0xFF, 0xFF, 1}, 0},          // a length near 4 GiB
    };
    for (const Case& c : cases) {
        SwfSoundStream stream(44100, 10);
        EXPECT_EQ(stream.AddRecords(c.data.data(), c.data.size()), Split::TruncatedRecord);
        EXPECT_EQ(stream.QueuedMp3Frames(), c.whole);
    }
    SwfSoundStream stream(44100, 10);
    EXPECT_EQ(stream.AddRecords(nullptr, 8), Split::NoData);
    EXPECT_EQ(stream.AddRecords(nullptr, 0), Split::Ok);
    EXPECT_EQ(stream.QueuedMp3Frames(), 0u);
}

TEST(SwfSoundStream, LongRecordsAreCarriedWhole) {
    // Far longer than any MP3 frame, and longer than the tag buffer as allocated.
    SwfSoundStream stream(44100, 10);
    std::vector<uint8_t> run = records({20000, SwfSoundStream::kTagBufferSize + 5});
    stream.AddRecords(run.data(), run.size());
    SwfMuxChunk block;
    ASSERT_TRUE(stream.BuildBlock(&block));
    std::vector<uint8_t> first = {0x80, 0x04, 0x00, 0x00};
    first.insert(first.end(), 20000, 1);
    EXPECT_EQ(parseOne(block).body, first);
    ASSERT_TRUE(stream.BuildBlockAtEnd(&block));
    EXPECT_EQ(parseOne(block).body.size(), 4u + SwfSoundStream::kTagBufferSize + 5);
}

TEST(SwfSoundStream, AFrameRateOf0IsRefused) {
    SwfSoundStream stream(44100, 0);
    EXPECT_FALSE(stream.Valid());
    std::vector<uint8_t> run = records({10, 10});
    stream.AddRecords(run.data(), run.size());
    SwfMuxChunk block;
    EXPECT_FALSE(stream.BuildBlock(&block));
    EXPECT_FALSE(stream.BuildBlockAtEnd(&block));
}
