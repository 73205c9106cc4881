// An FLV export of 640x480 frames with stereo sound from end to end through a graph: a source of
// moving frames and a 1 kHz tone, VideoEncoder2 (quality 75, a key frame every 12 pictures),
// AudioEncoder2 (LAME's default rate, quality 5), FlvMux and FlvWriter writing a file.
//
//   flv_export_bench [benchmark options]        runs the benchmarks (10 and 40 s of media)
//   flv_export_bench --input=DIR,SECONDS        writes the frames (DIR/frames.raw, bottom-up
//                                               RGB32) and the sound (DIR/sound.raw, s16le stereo
//                                               at 44,100 Hz) the benchmark exports, for timing
//                                               another encoder on the same input
//
// The source's two pins keep pace with each other (neither runs more than half a second of media
// ahead), as a file or a clock would make them. peak_rss_mb is the process's peak resident memory
// after the run: the same for 10 and for 40 seconds when nothing grows with the export's length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "AudioEncoder/AudioEncoder2.h"
#include "FLVMux/FlvMux.h"
#include "Filters/FlvWriter.h"
#include "VideoEncoder/VideoEncoder2.h"
#include "support/moving_pattern.h"
#include "support/test_filters.h"
#include "support/tone.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFps = 25;
constexpr int kQuality = 75, kKeyframe = 12;
constexpr int kPatternFrames = 60; // the moving pattern cycles through these
constexpr size_t kPcmPerSample = 4410;
constexpr double kToneHz = 1000, kAmplitude = 9000;

const std::vector<std::vector<uint8_t>>& Pattern() {
    static const auto frames = [] {
        std::vector<std::vector<uint8_t>> f;
        for (int t = 0; t < kPatternFrames; ++t)
            f.push_back(movingPattern(kWidth, kHeight, t));
        return f;
    }();
    return frames;
}

// One second of the tone; the sound repeats it (1 kHz has whole periods in a second).
const std::vector<uint8_t>& ToneSecond() {
    static const auto pcm = StereoTonePcm(44100, kToneHz, kAmplitude);
    return pcm;
}

// Holds the stream that is ahead until the other catches up or ends.
class Pacer {
  public:
    void Arrive(int stream, double seconds) {
        std::unique_lock<std::mutex> g(m_lock);
        m_time[stream] = seconds;
        m_changed.notify_all();
        // A stopping graph never waits for long on a pin that no longer moves.
        m_changed.wait_for(g, std::chrono::seconds(5), [&] { return seconds <= m_time[1 - stream] + 0.5; });
    }
    void End(int stream) {
        std::lock_guard<std::mutex> g(m_lock);
        m_time[stream] = 1e300;
        m_changed.notify_all();
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    double m_time[2] = {0, 0};
};

struct Media {
    int frames;
    size_t pcmFrames;
};

Media MediaOf(double seconds) {
    return {int(seconds * kFps), size_t(seconds * 44100)};
}

void CopyFrame(uint8_t* out, int k) {
    const auto& f = Pattern()[size_t(k % kPatternFrames)];
    std::memcpy(out, f.data(), f.size());
}

// Writes n stereo frames of the sound from frame first on.
void CopySound(uint8_t* out, size_t first, size_t n) {
    const auto& second = ToneSecond();
    for (size_t done = 0; done < n;) {
        const size_t at = (first + done) % 44100, take = std::min(n - done, 44100 - at);
        std::memcpy(out + 4 * done, second.data() + 4 * at, 4 * take);
        done += take;
    }
}

bool RunExport(const Media& m, const std::string& path) {
    auto pacer = std::make_shared<Pacer>();
    TestStreamConfig video;
    video.mediaType = VideoType(MEDIASUBTYPE_RGB32, kWidth, kHeight, 32, UNITS / kFps);
    video.sampleCount = m.frames;
    video.bufferCount = 2;
    video.sampleDuration = UNITS / kFps;
    video.fill = [pacer, m](IMediaSample* s, int k) {
        pacer->Arrive(0, double(k) / kFps);
        if (k + 1 == m.frames) pacer->End(0);
        BYTE* data = nullptr;
        s->GetPointer(&data);
        CopyFrame(data, k);
        return s->SetActualDataLength(kWidth * kHeight * 4);
    };
    TestStreamConfig audio;
    audio.mediaType = PcmType(44100, 2);
    audio.sampleCount = int((m.pcmFrames + kPcmPerSample - 1) / kPcmPerSample);
    audio.bufferCount = 2;
    audio.bufferSize = LONG(kPcmPerSample * 4);
    audio.sampleDuration = UNITS / 10;
    audio.fill = [pacer, m](IMediaSample* s, int k) {
        const size_t first = size_t(k) * kPcmPerSample, n = std::min(kPcmPerSample, m.pcmFrames - first);
        pacer->Arrive(1, double(first) / 44100);
        if (first + n == m.pcmFrames) pacer->End(1);
        BYTE* data = nullptr;
        s->GetPointer(&data);
        CopySound(data, first, n);
        return s->SetActualDataLength(LONG(4 * n));
    };

    CComPtr<IGraphBuilder> graph;
    if (FAILED(graph.CoCreateInstance(CLSID_FilterGraph))) return false;
    CComPtr<IBaseFilter> src, venc, aenc, mux, writer;
    TestSource::Create({video, audio}, &src);
    bool ok = SUCCEEDED(CreateVideoEncoder2(kWidth, kHeight, kQuality, kKeyframe,
                                            reinterpret_cast<void**>(&venc))) &&
              SUCCEEDED(CreateAudioEncoder2(0, 5, DWORD(m.frames * 1000 / kFps),
                                            reinterpret_cast<void**>(&aenc))) &&
              SUCCEEDED(CreateFlvMux(TRUE, kFps, reinterpret_cast<void**>(&mux))) &&
              SUCCEEDED(CreateFlvWriter(CStringW::FromUtf8(path), TRUE, reinterpret_cast<void**>(&writer)));
    if (!ok) return false;
    graph->AddFilter(src, L"Source");
    graph->AddFilter(venc, L"Video encoder");
    graph->AddFilter(aenc, L"Audio encoder");
    graph->AddFilter(mux, L"FLV mux");
    graph->AddFilter(writer, L"FLV writer");
    ok = graph->Connect(PinOf(src, PINDIR_OUTPUT, 0), PinOf(venc, PINDIR_INPUT, 0)) == S_OK &&
         graph->Connect(PinOf(src, PINDIR_OUTPUT, 1), PinOf(aenc, PINDIR_INPUT, 0)) == S_OK &&
         graph->ConnectDirect(PinOf(venc, PINDIR_OUTPUT, 0), PinOf(mux, PINDIR_INPUT, 0), nullptr) == S_OK &&
         graph->ConnectDirect(PinOf(aenc, PINDIR_OUTPUT, 0), PinOf(mux, PINDIR_INPUT, 1), nullptr) == S_OK &&
         graph->ConnectDirect(PinOf(mux, PINDIR_OUTPUT, 0), PinOf(writer, PINDIR_INPUT, 0), nullptr) == S_OK;
    if (!ok) return false;
    CComQIPtr<IMediaControl> control(graph);
    CComQIPtr<IMediaEventEx> events(graph);
    if (FAILED(control->Run())) return false;
    LONG code = 0;
    events->WaitForCompletion(INFINITE, &code);
    control->Stop();
    return code == EC_COMPLETE;
}

void BM_FlvExport(benchmark::State& state) {
    const Media m = MediaOf(double(state.range(0)));
    Pattern();
    ToneSecond();
    const std::string path = "/tmp/orvantis-flv-bench-" + std::to_string(getpid()) + ".flv";
    for (auto _ : state) {
        if (!RunExport(m, path)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    std::remove(path.c_str());
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["fps"] =
        benchmark::Counter(double(m.frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_FlvExport)
    ->ArgName("seconds")
    ->Arg(10)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

int WriteInput(const std::string& spec) {
    char dir[4096];
    double seconds;
    if (std::sscanf(spec.c_str(), "%4095[^,],%lf", dir, &seconds) != 2 || seconds <= 0) {
        std::fprintf(stderr, "--input=DIR,SECONDS expected\n");
        return 2;
    }
    const Media m = MediaOf(seconds);
    FILE* frames = std::fopen((std::string(dir) + "/frames.raw").c_str(), "wb");
    FILE* sound = std::fopen((std::string(dir) + "/sound.raw").c_str(), "wb");
    bool ok = frames && sound;
    std::vector<uint8_t> buf(size_t(kWidth) * kHeight * 4);
    for (int k = 0; ok && k < m.frames; ++k) {
        CopyFrame(buf.data(), k);
        ok = std::fwrite(buf.data(), 1, buf.size(), frames) == buf.size();
    }
    for (size_t first = 0; ok && first < m.pcmFrames; first += kPcmPerSample) {
        const size_t n = std::min(kPcmPerSample, m.pcmFrames - first);
        CopySound(buf.data(), first, n);
        ok = std::fwrite(buf.data(), 1, 4 * n, sound) == 4 * n;
    }
    if (frames) ok = std::fclose(frames) == 0 && ok;
    if (sound) ok = std::fclose(sound) == 0 && ok;
    if (!ok) std::perror(dir);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--input=", 8) == 0) return WriteInput(argv[i] + 8);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
