// Reading FLV tags back in the FLV multiplexer's tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "FLVMux/FlvInterleaver.h"

namespace flvtest {

struct Tag {
    uint8_t type;
    uint32_t time; // TimestampExtended as the upper 8 bits
    uint8_t codec;
    std::vector<uint8_t> payload;
};

// Parses a run of tags, each followed by its PreviousTagSize, failing the test on any field that
// disagrees or any tag that runs past the end.
inline std::vector<Tag> ParseTags(const std::vector<uint8_t>& b) {
    std::vector<Tag> tags;
    size_t pos = 0;
    while (pos < b.size()) {
        if (b.size() - pos < 16) {
            ADD_FAILURE() << "truncated tag at " << pos;
            break;
        }
        const uint8_t* p = b.data() + pos;
        const uint32_t dataSize = uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        if (dataSize < 1 || b.size() - pos < dataSize + 15) {
            ADD_FAILURE() << "tag past the end at " << pos;
            break;
        }
        Tag t;
        t.type = p[0];
        t.time = uint32_t(p[7]) << 24 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 8 | p[6];
        EXPECT_EQ(p[8] | p[9] | p[10], 0) << "StreamID";
        t.codec = p[11];
        t.payload.assign(p + 12, p + 11 + dataSize);
        const uint8_t* q = p + 11 + dataSize;
        EXPECT_EQ(uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3], dataSize + 11);
        tags.push_back(std::move(t));
        pos += dataSize + 15;
    }
    return tags;
}

// Takes samples out as the output pin does, checking that none overruns capacity: every sample
// that is ready (as at the end of the stream), or, for a delivery after an arrival, at most one.
inline std::vector<std::vector<uint8_t>> TakeSamples(FlvInterleaver& mux, size_t capacity = 2097152,
                                                     bool afterArrival = false) {
    std::vector<std::vector<uint8_t>> samples;
    std::vector<uint8_t> buf(capacity + 32);
    mux.BeginDelivery(!afterArrival);
    while (mux.SampleWaiting() && mux.SampleReady()) {
        std::fill(buf.begin(), buf.end(), 0xA5);
        const size_t n = mux.FillSample(buf.data(), capacity);
        EXPECT_GT(n, 0u);
        EXPECT_LE(n, capacity);
        for (size_t i = capacity; i < buf.size(); ++i)
            if (buf[i] != 0xA5) {
                ADD_FAILURE() << "written past the sample";
                break;
            }
        if (n == 0) break;
        samples.emplace_back(buf.begin(), buf.begin() + ptrdiff_t(n));
    }
    return samples;
}

inline std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& samples) {
    std::vector<uint8_t> all;
    for (const auto& s : samples)
        all.insert(all.end(), s.begin(), s.end());
    return all;
}

// A run of records whose payloads name themselves: 4 bytes, the little-endian index.
inline std::vector<uint8_t> Records(uint32_t first, uint32_t count) {
    std::vector<uint8_t> run;
    for (uint32_t i = first; i < first + count; ++i) {
        const uint8_t rec[8] = {4, 0, 0, 0, uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
        run.insert(run.end(), rec, rec + 8);
    }
    return run;
}

inline uint32_t PayloadIndex(const Tag& t) {
    if (t.payload.size() < 4) return 0xFFFFFFFF;
    return t.payload[0] | t.payload[1] << 8 | t.payload[2] << 16 | uint32_t(t.payload[3]) << 24;
}

} // namespace flvtest
