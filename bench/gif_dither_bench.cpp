// Frames per second of the GIF dithering (both variants) on a moving test pattern, at the sizes
// an animated GIF export uses.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/support/moving_pattern.h"
#include "Filters/GifDither.h"

namespace {

// Arguments: width, height, quality (0: the plain variant, 1: the accumulating one).
void BM_GifDither(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool hq = state.range(2) != 0;
    std::vector<uint8_t> frame = movingPattern(w, h, 7);
    std::vector<uint8_t> indices;
    for (auto _ : state) {
        if (hq)
            DitherToPaletteHQ(frame.data(), w, h, 4, w * 4, indices, w, nullptr, 0);
        else
            DitherToPalette(frame.data(), w, h, 4, w * 4, indices, w, false, nullptr, 0);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GifDither)->Args({160, 120, 0})->Args({160, 120, 1})->Args({320, 240, 0})->Args({320, 240, 1});

} // namespace
