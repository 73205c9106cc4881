// Frames dithered by the queue's workers come back in the order they were given, each with the
// indices of dithering it on its own, whatever the number of workers and slots (fewer slots than
// frames: the slots are reused).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Filters/GifDither.h"
#include "Filters/GifDitherQueue.h"

namespace {

std::vector<uint8_t> Frame(int w, int h, int n) {
    std::vector<uint8_t> f(size_t(w) * h * 4);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = uint8_t((i * 7 + size_t(n) * 31 + (i >> 9) * 13) & 0xFF);
    return f;
}

struct QueueCase {
    const char* name;
    int threads, slots, quality;
};

class GifDitherQueueOrder : public testing::TestWithParam<QueueCase> {};

TEST_P(GifDitherQueueOrder, FramesComeBackInOrderAsDitheredAlone) {
    const QueueCase& c = GetParam();
    const int w = 40, h = 30, frames = 25;
    GifDitherQueue queue(c.threads, c.slots);
    std::vector<int> taken;
    std::vector<std::vector<uint8_t>> indices;
    auto take = [&](const GifDitherQueue::Frame& f) {
        taken.push_back(int(f.shownAt));
        indices.push_back(f.indices);
    };
    for (int n = 0; n < frames; ++n) {
        GifDitherQueue::Frame& f = queue.Next(take);
        f.pixels = Frame(w, h, n);
        f.width = w;
        f.height = h;
        f.quality = c.quality;
        f.shownAt = n; // the frame's number, to see the order
        queue.Submit(take);
    }
    queue.Drain(take);
    ASSERT_EQ(int(taken.size()), frames);
    for (int n = 0; n < frames; ++n) {
        EXPECT_EQ(taken[n], n);
        std::vector<uint8_t> pixels = Frame(w, h, n), alone;
        if (c.quality == 0)
            DitherToPalette(pixels.data(), w, h, 4, w * 4, alone, w, true, nullptr, 0);
        else
            DitherToPaletteHQ(pixels.data(), w, h, 4, w * 4, alone, w, nullptr, 0);
        EXPECT_EQ(indices[n], alone) << "frame " << n;
    }
}

const QueueCase kQueueCases[] = {
    {"on_the_calling_thread", 0, 1, 1},
    {"one_worker_one_slot", 1, 1, 0},
    {"four_workers_nine_slots", 4, 9, 1},
    {"eight_workers_three_slots", 8, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, GifDitherQueueOrder, testing::ValuesIn(kQueueCases),
                         [](const testing::TestParamInfo<QueueCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
