/*
 * Runs the frame assembler and the multiplexer's logic without any pins and checks the frames byte
 * by byte and tag by tag. A bare assembler is stepped to a chosen frame number, while Mux feeds
 * pictures and sound blocks to a SwfMuxLogic and drains it after each arrival. An end of stream
 * drains once more and notes how many frames had come out by then. The tests compare tag codes,
 * ratios and payload bytes for video alone, for pairs, and for either stream ending first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SWFMux/SwfFrameAssembler.h"
#include "SWFMux/SwfMuxLogic.h"
#include "SWFMux/SwfVideoTag.h"
#include "support/hex.h"
#include "support/mux_drain.h"
#include "support/swf_tags.h"

namespace {
using Frame = std::vector<uint8_t>;

// Returns the record of frame n, counted from 0. The assembler keeps its own frame count, so it
// has to be stepped n + 1 times; each call writes the buffer from its start and the last length
// counts.
std::vector<uint8_t> place(size_t n) {
    SwfFrameAssembler assembler(false);
    uint8_t buffer[SwfFrameAssembler::kMaxPlaceObject] = {};
    size_t length = 0;
    for (size_t i = 0; i <= n; ++i)
        length = assembler.BuildPlaceObject(buffer);
    return std::vector<uint8_t>(buffer, buffer + length);
}

// The multiplexer's logic with what its output pin would deliver after each arrival and at the
// end of the stream; sound blocks are queued ready-made.
struct Mux {
    explicit Mux(bool audio) : logic(audio, 44100, 10) {}

    void Picture(uint8_t fill, size_t n = 20) {
        std::vector<uint8_t> pic(n, fill);
        // A failed ASSERT returns from Picture() here, so a refused picture is followed by no
        // delivery.
        ASSERT_EQ(logic.AddVideo(pic.data(), pic.size(), false), MuxAdd::Queued);
        Deliver(false);
    }
    void Block(uint8_t fill) { // one prepared sound block
        // Short record header, low byte first: 19 << 6 | 5 = 0x04C5, a tag of code 19 with a body
        // of 5 bytes. A longer body needs a new length here.
        const uint8_t header[] = {0xC5, 0x04};
        // The sample count 0x0480 = 1152, a seek of 0, then one byte standing for the MP3 data,
        // which tests find at body[4].
        const uint8_t body[] = {0x80, 0x04, 0x00, 0x00, fill};
        logic.Queues().m_lstAudio.emplace_back(header, 2, body, 5);
        Deliver(false);
    }
    void VideoEnd() {
        // EndVideo() tells whether the stream as a whole is over. With sound it stays false until
        // the audio has ended too.
        if (logic.EndVideo()) Finish();
    }
    void AudioEnd() {
        if (logic.EndAudio()) Finish();
    }
    void Finish() {
        // The rest is drained before the end is counted, so framesAtEnd shows whether a frame came
        // too late.
        Deliver(true);
        ++endsOfStream;
        framesAtEnd.push_back(frames.size());
    }
    void Deliver(bool atEnd) {
        for (Frame& f : DrainSamples(logic, atEnd))
            frames.push_back(std::move(f));
    }

    SwfMuxLogic logic;
    std::vector<Frame> frames;
    int endsOfStream = 0;
    std::vector<size_t> framesAtEnd;
};

std::vector<uint16_t> codes(const Frame& frame) {
    std::vector<SwfTagRecord> tags;
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value; after
    // a parse failure the codes read so far are still compared.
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
// Tag codes in the order they must appear: PlaceObject2, VideoFrame, SoundStreamBlock, ShowFrame.
// ShowFrame closes the frame, so it comes last.
const std::vector<uint16_t> kPair = {26, 61, 19, 1};
const std::vector<uint16_t> kVideoOnly = {26, 61, 1};
const std::vector<uint16_t> kSoundOnly = {19, 1};
} // namespace

TEST(SwfFrameAssembler, PlaceObjectOfTheFirstSecondAnd65536thFrames) {
    // The first record places the character: flags 0x02, depth 1, character id 0x63. Later ones
    // have flags 0x11, move with a ratio, and the ratio low byte first, so 0x1234 gives 34 12.
    EXPECT_EQ(Hex(place(0)), Hex({0x85, 0x06, 0x02, 0x01, 0x00, 0x63, 0x00}));
    EXPECT_EQ(Hex(place(1)), Hex({0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Hex(place(0x1234)), Hex({0x85, 0x06, 0x11, 0x01, 0x00, 0x34, 0x12}));
    EXPECT_EQ(Hex(place(65535)), Hex({0x85, 0x06, 0x11, 0x01, 0x00, 0xFF, 0xFF}));
    // The 16-bit ratio wraps to 0 at 65536. The body shrinks to 3 bytes and the header from 0x85
    // to 0x83.
    EXPECT_EQ(Hex(place(65536)), Hex({0x83, 0x06, 0x01, 0x01, 0x00})); // ratio 0 is left out
    EXPECT_EQ(Hex(place(65537)), Hex({0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00}));
}

TEST(SwfFrameAssembler, VideoOnlyEveryPictureIsAFrameAtOnce) {
    Mux mux(false);
    mux.Picture(0xA1);
    ASSERT_EQ(mux.frames.size(), 1u);
    mux.Picture(0xA2);
    ASSERT_EQ(mux.frames.size(), 2u);
    // The video header is 61 << 6 | 24 = 0x0F58: 20 picture bytes plus a 2-byte stream id and a
    // 2-byte frame number.
    std::vector<uint8_t> first = {0x85, 0x06, 0x02, 0x01, 0x00, 0x63, 0x00,
                                  0x58, 0x0F, 0x63, 0x00, 0x00, 0x00};
    first.insert(first.end(), 20, 0xA1);
    first.insert(first.end(), {0x40, 0x00});
    EXPECT_EQ(Hex(mux.frames[0]), Hex(first));
    std::vector<uint8_t> second = {0x85, 0x06, 0x11, 0x01, 0x00, 0x01, 0x00,
                                   0x58, 0x0F, 0x63, 0x00, 0x01, 0x00};
    second.insert(second.end(), 20, 0xA2);
    second.insert(second.end(), {0x40, 0x00});
    EXPECT_EQ(Hex(mux.frames[1]), Hex(second));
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
            // Frame 0 is skipped because its record has no ratio: the same two bytes hold the
            // character id there, 0x63.
            EXPECT_EQ(t[0].body[3] | t[0].body[4] << 8, int(i));
        }
        EXPECT_EQ(t[1].body[2] | t[1].body[3] << 8, int(i));
        // The first picture byte, after stream id and frame number. Each picture has its own fill,
        // so a swapped or lost one shows.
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
    // Block 0x12 takes the third picture; 0x13 to 0x15 find none left and make the three
    // sound-only frames.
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

// Asking for a frame too early is harmless: TakeFrame() returns an empty chunk, leaves the picture
// queued and does not advance the frame count.
TEST(SwfFrameAssembler, NoFrameWithoutBothTagsWhileBothRun) {
    SwfFrameAssembler assembler(true);
    SwfMuxQueues queues;
    uint8_t b[2] = {0x40, 0x00};
    queues.m_lstVideo.emplace_back(2, b);
    EXPECT_FALSE(assembler.HasFrame(queues));
    EXPECT_EQ(assembler.TakeFrame(queues).Length(), 0u);
    EXPECT_EQ(queues.m_lstVideo.size(), 1u);
    EXPECT_EQ(assembler.FramesDelivered(), 0u);
}

TEST(SwfFrameAssembler, AFrameLargerThanASampleIsSpreadWholeAndNothingWrittenPastIt) {
    Mux mux(false);
    std::vector<uint8_t> pic(100, 7);
    ASSERT_EQ(mux.logic.AddVideo(pic.data(), pic.size(), false), MuxAdd::Queued);
    ASSERT_EQ(mux.logic.AddVideo(pic.data(), pic.size(), false), MuxAdd::Queued);
    // 7 + 110 + 2 bytes do not fit in 100: one frame per arrival, over two samples.
    std::vector<Frame> samples = DrainSamples(mux.logic, false, 100);
    // The frame of 119 bytes is cut into 100 + 19. The second picture stays queued, since one
    // drain takes out one frame.
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].size(), 100u);
    Frame first = samples[0];
    first.insert(first.end(), samples[1].begin(), samples[1].end());
    ASSERT_EQ(first.size(), 119u);
    EXPECT_EQ(codes(first), kVideoOnly);
    // A capacity of exactly the frame's size gives one sample, with no empty one after it.
    samples = DrainSamples(mux.logic, false, 119);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].size(), 119u);
    EXPECT_EQ(tags(samples[0])[0].body[3], 1); // the second frame's ratio is 1
}
