#include <gtest/gtest.h>

#include <vector>

#include "SWFMux/SwfFrameAssembler.h"
#include "SWFMux/SwfVideoTag.h"
#include "support/swf_tags.h"

namespace {
using Frame = std::vector<uint8_t>;
using FrameResult = SwfFrameAssembler::FrameResult;

std::vector<uint8_t> place(size_t n) {
    SwfFrameAssembler assembler(false);
    uint8_t buffer[SwfFrameAssembler::kMaxPlaceObject] = {};
    size_t length = 0;
    for (size_t i = 0; i <= n; ++i)
        length = assembler.BuildPlaceObject(buffer);
    return std::vector<uint8_t>(buffer, buffer + length);
}

// Plays the multiplexer's part: queues what the inputs build, delivers one frame after each
// arrival, and at the end of stream every frame still to come, as the output pin does.
struct Mux {
    explicit Mux(bool audio) : assembler(audio) {}

    void Picture(uint8_t fill, size_t n = 20) {
        std::vector<uint8_t> pic(n, fill);
        SwfMuxChunk tag;
        ASSERT_EQ(video.Build(pic.data(), pic.size(), &tag), SwfVideoTagBuilder::Result::Built);
        queues.m_lstVideo.push_back(std::move(tag));
        DeliverOne();
    }
    void Block(uint8_t fill) { // one prepared sound block
        const uint8_t header[] = {0xC5, 0x04};
        const uint8_t body[] = {0x80, 0x04, 0x00, 0x00, fill};
        queues.m_lstAudio.emplace_back(header, 2, body, 5);
        DeliverOne();
    }
    void VideoEnd() {
        if (assembler.OnVideoEnd()) Finish();
    }
    void AudioEnd() {
        if (assembler.OnAudioEnd()) Finish();
    }
    void Finish() {
        while (DeliverOne()) {
        }
        ++endsOfStream;
        framesAtEnd.push_back(frames.size());
    }
    bool DeliverOne() {
        std::vector<uint8_t> buffer(2 * 1024 * 1024);
        size_t length = 0;
        FrameResult r = assembler.BuildFrame(queues, buffer.data(), buffer.size(), &length);
        if (r != FrameResult::Built) return false;
        frames.emplace_back(buffer.begin(), buffer.begin() + long(length));
        return true;
    }

    SwfFrameAssembler assembler;
    SwfVideoTagBuilder video;
    SwfMuxQueues queues;
    std::vector<Frame> frames;
    int endsOfStream = 0;
    std::vector<size_t> framesAtEnd;
};

std::vector<uint16_t> codes(const Frame& frame) {
    std::vector<SwfTagRecord> tags;
    EXPECT_TRUE(ParseSwfTags(frame.data(), frame.size(), &tags));
    std::vector<uint16_t> out;
    for (const SwfTagRecord& t : tags)
        out.push_back(t.code);
    return out;
}
std::vector<SwfTagRecord> tags(const Frame& frame) {
    std::vector<SwfTagRecord> out;
    EXPECT_TRUE(ParseSwfTags(frame.data(), frame.size(), &out));
    return out;
}
const std::vector<uint16_t> kPair = {26, 61, 19, 1};
const std::vector<uint16_t> kVideoOnly = {26, 61, 1};
const std::vector<uint16_t> kSoundOnly = {19, 1};
} // namespace

TEST(SwfFrameAssembler, PlaceObjectOfTheFirstSecondAnd65536thFrames) {
    EXPECT_EQ(place(0), (std::vector<uint8_t>{0x85, 0x06, 0x02, 0x01, 0x00, 0x63, 0x00}));
    EXPECT_EQ(place(1), (std::vector<uint8_t>{0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00}));
    EXPECT_EQ(place(0x1234), (std::vector<uint8_t>{0x85, 0x06, 0x11, 0x01, 0x00, 0x34, 0x12}));
    EXPECT_EQ(place(65535), (std::vector<uint8_t>{0x85, 0x06, 0x11, 0x01, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(place(65536), (std::vector<uint8_t>{0x83, 0x06, 0x01, 0x01, 0x00})); // ratio 0 is left out
    EXPECT_EQ(place(65537), (std::vector<uint8_t>{0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00}));
}

TEST(SwfFrameAssembler, VideoOnlyEveryPictureIsAFrameAtOnce) {
    Mux mux(false);
    mux.Picture(0xA1);
    ASSERT_EQ(mux.frames.size(), 1u);
    mux.Picture(0xA2);
    ASSERT_EQ(mux.frames.size(), 2u);
    std::vector<uint8_t> first = {0x85, 0x06, 0x02, 0x01, 0x00, 0x63, 0x00,
                                  0x58, 0x0F, 0x63, 0x00, 0x00, 0x00};
    first.insert(first.end(), 20, 0xA1);
    first.insert(first.end(), {0x40, 0x00});
    EXPECT_EQ(mux.frames[0], first);
    std::vector<uint8_t> second = {0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00,
                                   0x58, 0x0F, 0x63, 0x00, 0x01, 0x00};
    second.insert(second.end(), 20, 0xA2);
    second.insert(second.end(), {0x40, 0x00});
    EXPECT_EQ(mux.frames[1], second);
    mux.VideoEnd();
    EXPECT_EQ(mux.endsOfStream, 1);
    mux.VideoEnd(); // a repeated end changes nothing
    EXPECT_EQ(mux.endsOfStream, 1);
}

TEST(SwfFrameAssembler, TenPicturesAndSixBlocksAllReachTheFile) {
    Mux mux(true);
    for (int i = 0; i < 10; ++i) {
        mux.Picture(uint8_t(0xB0 + i));
        if (i < 6) mux.Block(uint8_t(0xC0 + i));
    }
    EXPECT_EQ(mux.frames.size(), 6u); // strict pairs while both streams run
    mux.AudioEnd();
    mux.VideoEnd();
    ASSERT_EQ(mux.endsOfStream, 1);
    // The four pictures without a partner go on in frames of their own, before the end of stream.
    ASSERT_EQ(mux.frames.size(), 10u);
    EXPECT_EQ(mux.framesAtEnd, (std::vector<size_t>{10}));
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(codes(mux.frames[i]), i < 6 ? kPair : kVideoOnly) << i;
        std::vector<SwfTagRecord> t = tags(mux.frames[i]);
        // The ratio of each frame is the FrameNum of its picture.
        if (i > 0) {
            EXPECT_EQ(t[0].body[3] | t[0].body[4] << 8, int(i));
        }
        EXPECT_EQ(t[1].body[2] | t[1].body[3] << 8, int(i));
        EXPECT_EQ(t[1].body[4], 0xB0 + i);
        if (i < 6) {
            EXPECT_EQ(t[2].body[4], 0xC0 + i);
        }
    }
}

TEST(SwfFrameAssembler, VideoEndingFirstWaitsForTheAudio) {
    Mux mux(true);
    for (int i = 0; i < 3; ++i)
        mux.Picture(uint8_t(i));
    mux.Block(0x10);
    EXPECT_EQ(mux.frames.size(), 1u);
    mux.VideoEnd();
    EXPECT_EQ(mux.endsOfStream, 0); // no end of stream until the audio ends
    mux.VideoEnd();
    EXPECT_EQ(mux.endsOfStream, 0);
    EXPECT_EQ(mux.frames.size(), 1u);
    mux.Block(0x11); // the pictures already queued still pair with the blocks that come
    EXPECT_EQ(mux.frames.size(), 2u);
    for (int i = 0; i < 4; ++i)
        mux.Block(uint8_t(0x12 + i));
    mux.AudioEnd();
    ASSERT_EQ(mux.endsOfStream, 1);
    ASSERT_EQ(mux.frames.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(codes(mux.frames[i]), i < 3 ? kPair : kSoundOnly) << i;
    EXPECT_EQ(tags(mux.frames[5])[0].body[4], 0x15); // the last block is written too
    mux.AudioEnd();                                  // an audio end after the video's finishes again
    EXPECT_EQ(mux.endsOfStream, 2);
    EXPECT_EQ(mux.frames.size(), 6u);
}

TEST(SwfFrameAssembler, AfterTheAudioHasEndedPicturesGoOutAsTheyCome) {
    Mux mux(true);
    mux.Picture(1);
    mux.Block(2);
    mux.AudioEnd();
    EXPECT_EQ(mux.endsOfStream, 0);
    mux.Picture(3);
    ASSERT_EQ(mux.frames.size(), 2u); // not held back until the video ends
    EXPECT_EQ(codes(mux.frames[1]), kVideoOnly);
    mux.VideoEnd();
    EXPECT_EQ(mux.endsOfStream, 1);
}

TEST(SwfFrameAssembler, NoFrameWithoutBothTagsWhileBothRun) {
    SwfFrameAssembler assembler(true);
    SwfMuxQueues queues;
    uint8_t b[2] = {0x40, 0x00};
    queues.m_lstVideo.emplace_back(2, b);
    EXPECT_FALSE(assembler.HasFrame(queues));
    uint8_t buffer[64];
    size_t length = 99;
    EXPECT_EQ(assembler.BuildFrame(queues, buffer, sizeof buffer, &length), FrameResult::NoFrame);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(queues.m_lstVideo.size(), 1u);
    EXPECT_EQ(assembler.FramesDelivered(), 0u);
}

TEST(SwfFrameAssembler, AFrameLargerThanTheBufferIsNotWrittenPastIt) {
    Mux mux(false);
    std::vector<uint8_t> pic(100, 7);
    SwfMuxChunk tag;
    ASSERT_EQ(mux.video.Build(pic.data(), pic.size(), &tag), SwfVideoTagBuilder::Result::Built);
    mux.queues.m_lstVideo.push_back(tag);
    mux.queues.m_lstVideo.push_back(tag);
    std::vector<uint8_t> buffer(200, 0xEE);
    size_t length = 0;
    // 7 + 110 + 2 bytes do not fit in 100.
    EXPECT_EQ(mux.assembler.BuildFrame(mux.queues, buffer.data(), 100, &length), FrameResult::TooSmall);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 100, buffer.end()), std::vector<uint8_t>(100, 0xEE));
    EXPECT_EQ(mux.queues.m_lstVideo.size(), 1u); // dropped, as a refused frame is
    EXPECT_EQ(mux.assembler.BuildFrame(mux.queues, buffer.data(), 119, &length), FrameResult::Built);
    EXPECT_EQ(length, 119u);
    EXPECT_EQ(tags(Frame(buffer.begin(), buffer.begin() + 119))[0].body[3], 1); // ratio still 1
}
