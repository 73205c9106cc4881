// The structural search over the fixed palette gives the scan's index for every one of the 2^24
// colours, ties included. The colours are split among threads; each keeps its first difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "Filters/GifDither.h"
#include "Filters/GifFixedPalette.h"

namespace {

TEST(GifDither, FixedPaletteSearchAgreesWithTheScanForEveryColour) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    const uint32_t colours = 1u << 24;
    std::vector<int64_t> firstDifference(threads, -1);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            const uint32_t from = uint32_t(uint64_t(colours) * t / threads);
            const uint32_t to = uint32_t(uint64_t(colours) * (t + 1) / threads);
            for (uint32_t c = from; c < to; ++c)
                if (FindNearestFixedEntry(c) !=
                    FindNearestPaletteEntry(c, GifFixedPalette, kGifFixedPaletteCount)) {
                    firstDifference[t] = c;
                    return;
                }
        });
    for (std::thread& t : pool)
        t.join();
    for (int64_t c : firstDifference)
        EXPECT_EQ(c, -1) << std::hex << "colour 0x" << c;
}

} // namespace
