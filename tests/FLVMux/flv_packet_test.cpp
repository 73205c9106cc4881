/*
 * Pins down the exact bytes of a single FLV tag as FlvPacket::Make builds it, and how a packet
 * behaves when copied or refused. The tests read the raw buffer through Data and Size with their
 * own big-endian readers, so the layout is checked independently of the packet's accessors.
 * ReadPacketTime and TagType are then compared with the values given to Make. An empty result from
 * Make means that the payload was refused.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "FLVMux/FlvPacket.h"

namespace {

// Most significant byte first: 00 04 D2 reads as 4 x 256 + 210 = 1234.
uint32_t Be24(const uint8_t* p) {
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | Be24(p + 1);
}

struct TagCase {
    uint8_t type;
    uint8_t codec;
    size_t n;
};

class FlvTagBytes : public testing::TestWithParam<TagCase> {};

TEST_P(FlvTagBytes, HeadPayloadAndPreviousTagSize) {
    const TagCase& c = GetParam();
    std::vector<uint8_t> payload(c.n);
    // Counts up from 7 and wraps after 255, so a payload copied from or to the wrong offset does
    // not compare equal.
    std::iota(payload.begin(), payload.end(), uint8_t(7));
    auto packet = FlvPacket::Make(c.type, 1234, c.codec, payload.data(), c.n);
    ASSERT_TRUE(packet);
    const uint8_t* p = packet->Data();
    // The 16 extra bytes are 11 of tag head, 1 codec byte and 4 of previous tag size. For 417
    // bytes of MP3 the packet has 433 bytes, DataSize is 418 and the closing size is 429.
    ASSERT_EQ(packet->Size(), c.n + 16);
    EXPECT_EQ(p[0], c.type);
    EXPECT_EQ(Be24(p + 1), c.n + 1); // DataSize: codec byte and payload
    EXPECT_EQ(Be24(p + 4), 1234u);
    EXPECT_EQ(p[7], 0);
    EXPECT_EQ(Be24(p + 8), 0u); // StreamID
    EXPECT_EQ(p[11], c.codec);
    EXPECT_EQ(std::vector<uint8_t>(p + 12, p + 12 + c.n), payload);
    EXPECT_EQ(Be32(p + 12 + c.n), c.n + 12); // the whole tag: DataSize + 11
    EXPECT_EQ(packet->ReadPacketTime(), 1234u);
    EXPECT_EQ(packet->TagType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(Tags, FlvTagBytes,
                         testing::Values(TagCase{kFlvTagVideo, 0x12, 0}, TagCase{kFlvTagVideo, 0x22, 1},
                                         TagCase{kFlvTagVideo, 0x12, 5000}, TagCase{kFlvTagAudio, 0x2F, 417},
                                         TagCase{kFlvTagAudio, 0x2F, 1044}),
                         [](const testing::TestParamInfo<TagCase>& info) {
                             const TagCase& c = info.param;
                             const char* kind = c.type == kFlvTagAudio ? "Audio"
                                                : c.codec == 0x12      ? "KeyFrame"
                                                                       : "InterFrame";
                             return std::string(kind) + "Of" + std::to_string(c.n) + "Bytes";
                         });

// In a video codec byte the high four bits are the frame type and the low four the codec. 0x2F
// splits into 2 (MP3), 3 (44 kHz), 1 (16-bit) and 1 (stereo).
TEST(FlvPacket, CodecBytesAreFlvFields) {
    EXPECT_EQ(kFlvVideoKeyFrame, 0x12);     // key frame, Sorenson H.263
    EXPECT_EQ(kFlvVideoInterFrame, 0x22);   // inter frame, Sorenson H.263
    EXPECT_EQ(kFlvAudioMp3Stereo44k, 0x2F); // MP3, 44 kHz, 16-bit, stereo
    EXPECT_EQ(kFlvTagVideo, 9);
    EXPECT_EQ(kFlvTagAudio, 8);
}

// Times from 2^24 ms (4 h 39 min 37 s) on keep their upper bits in TimestampExtended.
TEST(FlvPacket, TimesPast24BitsUseTimestampExtended) {
    // b4 to b6 hold the low 24 bits and b7 the top eight: 16778000 is 0x01000310, stored as 00 03
    // 10 and then 01.
    const struct {
        uint32_t time;
        uint8_t b4, b5, b6, b7;
    } cases[] = {{0, 0, 0, 0, 0},
                 {0xFFFFFF, 0xFF, 0xFF, 0xFF, 0},
                 {0x1000000, 0, 0, 0, 1},
                 {16778000, 0x00, 0x03, 0x10, 1},
                 {0x12345678, 0x34, 0x56, 0x78, 0x12}};
    for (const auto& c : cases) {
        // A null payload is accepted as long as its size is zero.
        auto packet = FlvPacket::Make(kFlvTagVideo, c.time, 0x22, nullptr, 0);
        ASSERT_TRUE(packet);
        const uint8_t* p = packet->Data();
        EXPECT_EQ(p[4], c.b4) << c.time;
        EXPECT_EQ(p[5], c.b5) << c.time;
        EXPECT_EQ(p[6], c.b6) << c.time;
        EXPECT_EQ(p[7], c.b7) << c.time;
        EXPECT_EQ(packet->ReadPacketTime(), c.time);
    }
}

TEST(FlvPacket, CopiesOwnTheirBytes) {
    const uint8_t payload[3] = {1, 2, 3};
    auto a = FlvPacket::Make(kFlvTagAudio, 26, 0x2F, payload, 3);
    ASSERT_TRUE(a);
    FlvPacket b = *a;
    EXPECT_NE(b.Data(), a->Data());
    EXPECT_EQ(std::vector<uint8_t>(b.Data(), b.Data() + b.Size()),
              std::vector<uint8_t>(a->Data(), a->Data() + a->Size()));
    // b is not read after the move; 19 is the 3 payload bytes plus 16.
    FlvPacket c = std::move(b);
    EXPECT_EQ(c.Size(), 19u);
    c = *a;
    EXPECT_EQ(c.ReadPacketTime(), 26u);
}

TEST(FlvPacket, PayloadBeyondTheDataSizeFieldIsRefused) {
    const uint8_t byte = 0;
    // Only one byte backs the claimed size, so Make has to refuse before it reads the payload.
    EXPECT_FALSE(FlvPacket::Make(kFlvTagVideo, 0, 0x12, &byte, FlvPacket::kMaxPayloadBytes + 1));
    EXPECT_FALSE(FlvPacket::Make(kFlvTagVideo, 0, 0x12, nullptr, 5)); // bytes promised, none given
}

} // namespace
