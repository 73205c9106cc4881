#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rfxswf/rfxswf.h"

namespace {
struct Tag : TAG {
    Tag() : TAG{} {}
    ~Tag() { std::free(data); }
    std::vector<U8> bytes() const { return std::vector<U8>(data, data + len); }
};
} // namespace

TEST(SwfTag, BitsAreWrittenMostSignificantFirstAndBytesRealign) {
    Tag t;
    swf_ResetTag(&t, 61);
    EXPECT_EQ(swf_SetBits(&t, 0x5, 3), 0); // 101
    EXPECT_EQ(swf_SetBits(&t, 0, 0), 0);   // nothing
    EXPECT_EQ(swf_SetBits(&t, 0x3FF, 10), 0);
    EXPECT_EQ(t.bytes(), (std::vector<U8>{0xBF, 0xF8}));
    EXPECT_EQ(swf_SetU8(&t, 0x12), 0); // free low bits of the partial byte stay 0
    EXPECT_EQ(swf_SetU16(&t, 0x3456), 0);
    EXPECT_EQ(swf_SetBlock(&t, nullptr, 2), 2);
    EXPECT_EQ(t.bytes(), (std::vector<U8>{0xBF, 0xF8, 0x12, 0x56, 0x34, 0, 0}));
    EXPECT_EQ(swf_SetBits(&t, 1, 1), 0); // a fresh byte after the byte writers
    ASSERT_EQ(t.len, 8u);
    EXPECT_EQ(t.data[7], 0x80);
    EXPECT_EQ(t.id, 61);
}

TEST(SwfTag, GrowsInWholeStepsOf128AndResetKeepsBuffer) {
    Tag t;
    swf_ResetTag(&t, 1);
    swf_SetU8(&t, 1);
    EXPECT_EQ(t.memsize, 128u);
    swf_SetBlock(&t, nullptr, 127);
    EXPECT_EQ(t.memsize, 128u);
    swf_SetU8(&t, 1);
    EXPECT_EQ(t.memsize, 256u); // (128 + 1) / 128 + 1 = 2 steps
    swf_SetBlock(&t, nullptr, 300);
    EXPECT_EQ(t.memsize, ((129u + 300u) / 128 + 1) * 128);
    U8* kept = t.data;
    swf_ResetTag(&t, 9);
    EXPECT_EQ(t.len, 0u);
    EXPECT_EQ(t.writeBit, 0);
    EXPECT_EQ(t.data, kept);
}

TEST(SwfTag, CountBitsAsSignedField) {
    struct Case {
        S32 v;
        int n, bits;
    } cases[] = {{0, 0, 0},   {-1, 0, 1},   {1, 0, 2}, {-2, 0, 2},      {2, 0, 3},
                 {255, 0, 9}, {-256, 0, 9}, {3, 5, 5}, {0x10000, 0, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(swf_CountBits(c.v, c.n), c.bits) << c.v;
}

TEST(SwfTag, PlaceObjectWritesOnlyFlaggedFields) {
    SWFPLACEOBJECT obj;
    swf_GetPlaceObject(nullptr, &obj);
    EXPECT_EQ(obj.matrix.sx, 0x10000);
    EXPECT_EQ(obj.cxform.r0, 256);
    {
        Tag t;
        swf_ResetTag(&t, ST_PLACEOBJECT2);
        obj.depth = 1;
        obj.id = 99;
        ASSERT_EQ(swf_SetPlaceObject(&t, &obj), 0);
        EXPECT_EQ(t.bytes(), (std::vector<U8>{0x02, 0x01, 0x00, 0x63, 0x00}));
    }
    {
        Tag t;
        swf_ResetTag(&t, ST_PLACEOBJECT2);
        swf_GetPlaceObject(nullptr, &obj);
        obj.depth = 1;
        obj.move = 1;
        obj.ratio = 0x1234;
        ASSERT_EQ(swf_SetPlaceObject(&t, &obj), 0);
        EXPECT_EQ(t.bytes(), (std::vector<U8>{0x11, 0x01, 0x00, 0x34, 0x12}));
    }
    {
        Tag t; // ratio 0 and character 0 are not written
        swf_ResetTag(&t, ST_PLACEOBJECT2);
        swf_GetPlaceObject(nullptr, &obj);
        obj.depth = 1;
        obj.move = 1;
        ASSERT_EQ(swf_SetPlaceObject(&t, &obj), 0);
        EXPECT_EQ(t.bytes(), (std::vector<U8>{0x01, 0x01, 0x00}));
    }
}

TEST(SwfTag, MissingBufferIsGrownNotWrittenThrough) {
    // An owner that records a capacity for a buffer it failed to allocate must not make the
    // writers write through a null pointer.
    Tag t;
    t.memsize = 524288;
    swf_ResetTag(&t, 61);
    ASSERT_EQ(swf_SetU16(&t, 99), 0);
    ASSERT_NE(t.data, nullptr);
    EXPECT_EQ(t.memsize, 128u);
    EXPECT_EQ(t.bytes(), (std::vector<U8>{0x63, 0x00}));
}

TEST(SwfTag, FieldsWiderThan32BitsWriteZerosAboveBit31) {
    Tag t;
    swf_ResetTag(&t, 1);
    ASSERT_EQ(swf_SetBits(&t, 0xFFFFFFFFu, 40), 0);
    EXPECT_EQ(t.bytes(), (std::vector<U8>{0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(SwfTag, RunsOfBitsMatchBitByBitWriting) {
    // Fields of every width at every alignment give the same bytes as single-bit writes.
    Tag runs, single;
    swf_ResetTag(&runs, 61);
    swf_ResetTag(&single, 61);
    U32 seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        int n = int(seed >> 8) % 34; // 0..33 bits, past the width of the value
        U32 v = seed * 2654435761u;
        ASSERT_EQ(swf_SetBits(&runs, v, n), 0);
        for (int b = n - 1; b >= 0; --b)
            swf_SetBits(&single, b < 32 ? (v >> b) & 1 : 0, 1);
        if (i % 97 == 0) { // byte writers realign both in the same way
            swf_SetU8(&runs, U8(i));
            swf_SetU8(&single, U8(i));
        }
    }
    EXPECT_EQ(runs.bytes(), single.bytes());
    EXPECT_EQ(runs.writeBit, single.writeBit);
}

TEST(SwfTag, PlaceObjectNameComesBeforeClipDepth) {
    SWFPLACEOBJECT obj;
    swf_GetPlaceObject(nullptr, &obj);
    char name[] = "v";
    obj.depth = 2;
    obj.name = name;
    obj.clipdepth = 5;
    Tag t;
    swf_ResetTag(&t, ST_PLACEOBJECT2);
    ASSERT_EQ(swf_SetPlaceObject(&t, &obj), 0);
    EXPECT_EQ(t.bytes(), (std::vector<U8>{0x60, 0x02, 0x00, 'v', 0x00, 0x05, 0x00}));
}

struct BitRunCase {
    const char* name;
    int lead;   // bits written before the run, setting its alignment
    U32 length; // bits of the run
};

class SwfBitRun : public testing::TestWithParam<BitRunCase> {};

// A run of bits from a byte array gives the same bytes and bit state as writing its bits one by one,
// and so does whatever follows it.
TEST_P(SwfBitRun, MatchesBitByBitWriting) {
    const BitRunCase c = GetParam();
    std::vector<U8> source(64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = U8(i * 37 + 11);
    Tag run, single;
    swf_ResetTag(&run, 61);
    swf_ResetTag(&single, 61);
    for (Tag* t : {&run, &single})
        for (int b = 0; b < c.lead; ++b)
            swf_SetBits(t, b % 3 == 0 ? 1 : 0, 1);
    ASSERT_EQ(swf_SetBitRun(&run, source.data(), c.length), 0);
    for (U32 b = 0; b < c.length; ++b)
        swf_SetBits(&single, (source[b / 8] >> (7 - b % 8)) & 1, 1);
    for (Tag* t : {&run, &single})
        swf_SetBits(t, 0x5, 3);
    EXPECT_EQ(run.bytes(), single.bytes());
    EXPECT_EQ(run.writeBit, single.writeBit);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, SwfBitRun,
    testing::Values(BitRunCase{"aligned_empty", 0, 0}, BitRunCase{"aligned_bytes", 0, 40},
                    BitRunCase{"aligned_with_rest", 0, 43}, BitRunCase{"one_bit_in_short_run", 1, 5},
                    BitRunCase{"three_bits_in_bytes", 3, 64}, BitRunCase{"seven_bits_in_odd_run", 7, 101},
                    BitRunCase{"after_whole_bytes", 16, 9}, BitRunCase{"five_bits_in_long_run", 13, 500}),
    [](const testing::TestParamInfo<BitRunCase>& info) { return std::string(info.param.name); });
