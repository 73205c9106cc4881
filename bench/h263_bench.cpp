// Frames per second of the H.263 coder on a moving test pattern at quality 50 (quantiser 16).
//
//   h263_bench [benchmark options]          runs the benchmarks
//   h263_bench --frames=PATH,W,H,N          writes the N frames the benchmark codes (bottom-up
//                                           RGB32) to PATH, for timing another encoder on them
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/moving_pattern.h"
#include "VideoEncoder/h263_coder.h"

namespace {
const int kQuality = 50;
const int kKeyframe = 12;
const int kFrames = 60; // the pattern cycles through these

std::vector<std::vector<uint8_t>> frames(int w, int h, int n) {
    std::vector<std::vector<uint8_t>> f;
    for (int t = 0; t < n; ++t)
        f.push_back(movingPattern(w, h, t));
    return f;
}

// Arguments: width, height, threads (1: the coder codes each macroblock in turn).
void BM_H263Coder(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    auto input = frames(w, h, kFrames);
    H263Coder coder(w, h, kQuality, kKeyframe, int(state.range(2)));
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const auto& f = input[i++ % input.size()];
        coder.Encode(f.data(), f.size());
        bytes += coder.size();
        benchmark::DoNotOptimize(coder.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_frame"] = double(bytes) / double(state.iterations());
}
// The thread counts measured: 1, 4 and the processors (at most 14).
int manyThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 2 : n > 14 ? 14 : int(n);
}

void registerBenchmarks() {
    std::vector<int> counts{1};
    if (manyThreads() > 4) counts.push_back(4);
    counts.push_back(manyThreads());
    for (auto [w, h] : {std::pair{320, 240}, {640, 480}})
        for (int t : counts)
            benchmark::RegisterBenchmark("BM_H263Coder", BM_H263Coder)
                ->ArgNames({"w", "h", "threads"})
                ->Args({w, h, t})
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(1.0)
                ->UseRealTime();
}

int writeFrames(const std::string& argument) {
    char path[4096];
    int w, h, n;
    if (std::sscanf(argument.c_str(), "%4095[^,],%d,%d,%d", path, &w, &h, &n) != 4 || w < 1 || h < 1 ||
        n < 1) {
        std::fprintf(stderr, "--frames=PATH,W,H,N expected\n");
        return 2;
    }
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return 1;
    }
    std::vector<uint8_t> f(size_t(w) * h * 4);
    for (int t = 0; t < n; ++t) {
        fillMovingPattern(f.data(), w, h, t % kFrames);
        if (std::fwrite(f.data(), 1, f.size(), out) != f.size()) {
            std::perror(path);
            std::fclose(out);
            return 1;
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--frames=", 9) == 0) return writeFrames(argv[i] + 9);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
