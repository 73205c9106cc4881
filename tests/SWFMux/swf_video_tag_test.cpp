#include <gtest/gtest.h>

#include <vector>

#include "SWFMux/SwfVideoTag.h"

namespace {
using Result = SwfVideoTagBuilder::Result;

std::vector<uint8_t> picture(size_t n) {
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(i * 7 + 1);
    return p;
}
std::vector<uint8_t> bytes(const SwfMuxChunk& c) {
    return std::vector<uint8_t>(c.Data(), c.Data() + c.Length());
}
} // namespace

TEST(SwfVideoTag, SixthPictureOf1000Bytes) {
    SwfVideoTagBuilder builder;
    ASSERT_TRUE(builder.HasBuffer());
    std::vector<uint8_t> pic = picture(1000);
    SwfMuxChunk chunk;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(builder.Build(pic.data(), 10, &chunk), Result::Built);
    ASSERT_EQ(builder.Build(pic.data(), pic.size(), &chunk), Result::Built);
    std::vector<uint8_t> expected = {0x7F, 0x0F, 0xEC, 0x03, 0x00, 0x00, 0x63, 0x00, 0x05, 0x00};
    expected.insert(expected.end(), pic.begin(), pic.end());
    EXPECT_EQ(bytes(chunk), expected);
}

TEST(SwfVideoTag, HeaderFormFollowsBodyLength) {
    struct Case {
        size_t picture;
        size_t headerLength;
    } cases[] = {{1, 2}, {58, 2}, {59, 6}, {524284, 6}};
    for (const Case& c : cases) {
        SwfVideoTagBuilder builder;
        std::vector<uint8_t> pic = picture(c.picture);
        SwfMuxChunk chunk;
        ASSERT_EQ(builder.Build(pic.data(), pic.size(), &chunk), Result::Built);
        ASSERT_EQ(chunk.Length(), c.headerLength + 4 + c.picture) << c.picture;
        EXPECT_EQ(chunk.Data()[0] | chunk.Data()[1] << 8,
                  c.headerLength == 2 ? (61 << 6 | int(c.picture + 4)) : (61 << 6 | 0x3F));
        EXPECT_EQ(std::vector<uint8_t>(chunk.Data() + c.headerLength + 4, chunk.Data() + chunk.Length()),
                  pic);
    }
}

TEST(SwfVideoTag, EmptyAndMissingPicturesTakeNoFrameNumber) {
    SwfVideoTagBuilder builder;
    std::vector<uint8_t> pic = picture(8);
    SwfMuxChunk chunk;
    EXPECT_EQ(builder.Build(pic.data(), 0, &chunk), Result::Empty);
    EXPECT_EQ(builder.Build(nullptr, 8, &chunk), Result::NoData);
    EXPECT_EQ(chunk.Length(), 0u);
    EXPECT_EQ(builder.FrameNumber(), 0u);
    ASSERT_EQ(builder.Build(pic.data(), pic.size(), &chunk), Result::Built);
    EXPECT_EQ(chunk.Data()[4], 0); // FrameNum 0 for the first real picture
    EXPECT_EQ(builder.Build(pic.data(), 0, &chunk), Result::Empty);
    ASSERT_EQ(builder.Build(pic.data(), pic.size(), &chunk), Result::Built);
    EXPECT_EQ(chunk.Data()[4], 1);
}

TEST(SwfVideoTag, FrameNumberWrapsAt65536WhileTheCountGoesOn) {
    SwfVideoTagBuilder builder;
    uint8_t pic[1] = {0xAA};
    SwfMuxChunk chunk;
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(builder.Build(pic, 1, &chunk), Result::Built);
    EXPECT_EQ(chunk.Data()[4] | chunk.Data()[5] << 8, 65535);
    ASSERT_EQ(builder.Build(pic, 1, &chunk), Result::Built);
    EXPECT_EQ(chunk.Data()[4] | chunk.Data()[5] << 8, 0);
    EXPECT_EQ(builder.FrameNumber(), 65537u);
}

TEST(SwfVideoTag, PictureLargerThanTheTagBufferIsCarriedWhole) {
    // 512 KiB less the 4-byte prefix fits the buffer as allocated; a larger picture grows it
    // rather than being cut or written past the end.
    SwfVideoTagBuilder builder;
    std::vector<uint8_t> pic = picture(SwfVideoTagBuilder::kTagBufferSize + 1000);
    SwfMuxChunk chunk;
    ASSERT_EQ(builder.Build(pic.data(), pic.size(), &chunk), Result::Built);
    ASSERT_EQ(chunk.Length(), 6 + 4 + pic.size());
    EXPECT_EQ(std::vector<uint8_t>(chunk.Data() + 10, chunk.Data() + chunk.Length()), pic);
    ASSERT_EQ(builder.Build(pic.data(), 3, &chunk), Result::Built); // and is reused afterwards
    EXPECT_EQ(bytes(chunk),
              (std::vector<uint8_t>{0x47, 0x0F, 0x63, 0x00, 0x01, 0x00, pic[0], pic[1], pic[2]}));
}
