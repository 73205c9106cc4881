/*
 * Checks the bytes of SWF record headers on both sides of the short and long form, and the
 * ownership rules of SwfMuxChunk, the buffer that holds a finished tag. Copies must have storage
 * of their own, and a move must empty its source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SWFMux/SwfMuxChunk.h"
#include "SWFMux/SwfRecordHeader.h"

namespace {
std::vector<uint8_t> header(uint16_t code, uint32_t length) {
    uint8_t out[kSwfMaxRecordHeader];
    int n = BuildSwfRecordHeader(code, length, out);
    // The length predicted without building must match the bytes written, since callers may
    // reserve space by it.
    EXPECT_EQ(n, SwfRecordHeaderLength(length));
    return std::vector<uint8_t>(out, out + n);
}
std::vector<uint8_t> bytes(const SwfMuxChunk& c) {
    return std::vector<uint8_t>(c.Data(), c.Data() + c.Length());
}
} // namespace

// The short form is code << 6 | length, low byte first: 61 and 62 give 0x0F7E. A length field of
// 63 announces a 32-bit length after it, so a body of exactly 63 bytes already needs the long
// form.
TEST(SwfRecordHeader, ShortBelow63BytesLongFrom63) {
    struct Case {
        uint16_t code;
        uint32_t length;
        std::vector<uint8_t> expected;
    } cases[] = {
        {61, 62, {0x7E, 0x0F}},                         // a picture of 58 bytes
        {61, 63, {0x7F, 0x0F, 0x3F, 0x00, 0x00, 0x00}}, // a picture of 59 bytes
        {0, 0, {0x00, 0x00}},                           // END
        {1, 0, {0x40, 0x00}},                           // SHOWFRAME
        {19, 0, {0xC0, 0x04}},                          // an empty sound block
        {26, 5, {0x85, 0x06}},
        {19, 422, {0xFF, 0x04, 0xA6, 0x01, 0x00, 0x00}},
        {61, 0x12345678, {0x7F, 0x0F, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(header(c.code, c.length), c.expected) << c.code << " " << c.length;
}

TEST(SwfMuxChunk, JoinsAndCopiesWithoutSharing) {
    const uint8_t head[] = {1, 2};
    const uint8_t body[] = {3, 4, 5};
    SwfMuxChunk joined(head, 2, body, 3);
    EXPECT_EQ(bytes(joined), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    SwfMuxChunk copy(joined);
    // Different addresses prove a deep copy; sharing would free one buffer twice.
    EXPECT_NE(copy.Data(), joined.Data());
    EXPECT_EQ(bytes(copy), bytes(joined));
    SwfMuxChunk assigned;
    assigned = copy;
    EXPECT_NE(assigned.Data(), copy.Data());
    EXPECT_EQ(bytes(assigned), bytes(joined));

    SwfMuxChunk moved(std::move(copy));
    EXPECT_EQ(copy.Length(), 0u);
    EXPECT_EQ(copy.Data(), nullptr);
    EXPECT_EQ(bytes(moved), bytes(joined));

    SwfMuxChunk plain(3, body);
    EXPECT_EQ(bytes(plain), (std::vector<uint8_t>{3, 4, 5}));
    SwfMuxChunk zeros(2, nullptr); // no source reads as zeros
    EXPECT_EQ(bytes(zeros), (std::vector<uint8_t>{0, 0}));
}
