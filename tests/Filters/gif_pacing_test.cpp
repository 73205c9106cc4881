// The GIF writer's timing as a player meets it: which frames of a source it takes at the GIF's
// rate, the delays giflib reads back, and the time the animation lasts in a browser (which plays
// any delay below 2 hundredths as 10). Where the source's rate is the GIF's and a frame lasts a
// whole number of hundredths, the file stays byte for byte what it has always been.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Filters/GifAccumFilter.h"
#include "mfc/cstring.h"
#include "support/gif_reader.h"
#include "support/graph_helpers.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "support/test_filters.h"

namespace {

constexpr int kW = 16, kH = 12;

// A source of num/den frames per second, stamped as a source stamps them: frame k runs from
// k / rate to (k + 1) / rate, in whole 100-ns units.
REFERENCE_TIME FrameStart(long k, int num, int den) {
    return REFERENCE_TIME(k * 10000000LL * den / num);
}

// Frame k of a moving pattern: each frame differs from the one before.
std::vector<uint8_t> Frame(long k) {
    std::vector<uint8_t> bytes;
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x)
            bytes.insert(bytes.end(),
                         {uint8_t(k * 7 + row * 19), uint8_t(x * 16 + k * 3), uint8_t((x + k) * 11), 0});
    return bytes;
}

// Writes frames of a num/den source through the GIF writer at gifFps into path.
void WriteGif(const std::string& path, int gifFps, int num, int den, long frames) {
    CComPtr<IBaseFilter> base;
    ASSERT_EQ(CreateGifAccumFilter(reinterpret_cast<void**>(&base)), S_OK);
    CComQIPtr<IGifAccum> settings(base);
    auto* filter = static_cast<GifAccumFilter*>(static_cast<CBaseRenderer*>(base.p));
    ASSERT_EQ(settings->SetGifAccumFilePath(CStringW::FromUtf8(path).GetString()), S_OK);
    ASSERT_EQ(settings->SetGifAccumSetQuality(1), S_OK); // as the GIF export sets it
    ASSERT_EQ(settings->SetGifAccumSetFPS(gifFps), S_OK);
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, kW, kH, 32);
    ASSERT_EQ(filter->CheckMediaType(&mt), S_OK);
    SamplePool pool(1, kW * kH * 4);
    for (long k = 0; k < frames; ++k) {
        CComPtr<IMediaSample> s = pool.Sample(Frame(k));
        REFERENCE_TIME start = FrameStart(k, num, den), end = FrameStart(k + 1, num, den);
        s->SetTime(&start, &end);
        ASSERT_EQ(filter->Receive(s), S_OK);
    }
    filter->EndOfStream();
}

uint64_t Fnv(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

struct SameRateCase {
    std::string name;
    int fps;
    long frames;
    uint64_t hash; // FNV-1a of the whole file
};

void PrintTo(const SameRateCase& c, std::ostream* os) {
    *os << c.name;
}

class GifSameRate : public testing::TestWithParam<SameRateCase> {};

TEST_P(GifSameRate, KeepsItsBytes) {
    const SameRateCase& c = GetParam();
    TempFolder out;
    ScopedTmpDir tmp;
    const std::string path = out.file("same.gif");
    WriteGif(path, c.fps, c.fps, 1, c.frames);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(Fnv(bytes), c.hash) << std::hex << Fnv(bytes);
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Gif, GifSameRate,
                         testing::Values(SameRateCase{"Fps10", 10, 20, 837479778242387910ull},
                                         SameRateCase{"Fps20", 20, 30, 10587421016665747077ull},
                                         SameRateCase{"Fps25", 25, 40, 3956276829353058726ull},
                                         SameRateCase{"Fps50", 50, 60, 382980531467272562ull}),
                         [](const testing::TestParamInfo<SameRateCase>& info) { return info.param.name; });

struct TimingCase {
    std::string name;
    int gifFps;
    int num, den; // the source's rate
    long sourceFrames;
    size_t frames;                // in the GIF
    std::vector<int> firstDelays; // hundredths, as giflib reads them
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class GifTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(GifTiming, LastsAsLongAsItsSourceInABrowser) {
    const TimingCase& c = GetParam();
    TempFolder out;
    ScopedTmpDir tmp;
    const std::string path = out.file("timed.gif");
    WriteGif(path, c.gifFps, c.num, c.den, c.sourceFrames);
    const GifRead gif = ReadGif(path);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.frames.size(), c.frames);
    std::vector<int> delays;
    long written = 0, played = 0;
    for (const GifFrameRead& f : gif.frames) {
        delays.push_back(f.delay);
        written += f.delay;
        // Browsers play a delay below 2 hundredths as 10.
        played += f.delay < 2 ? 10 : f.delay;
    }
    const std::vector<int> first(delays.begin(),
                                 delays.begin() + std::min(delays.size(), c.firstDelays.size()));
    EXPECT_EQ(first, c.firstDelays);
    const double seconds = double(FrameStart(c.sourceFrames, c.num, c.den)) / 10000000;
    EXPECT_NEAR(written / 100.0, seconds, 0.01) << written;
    EXPECT_EQ(played, written);
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifTiming,
    testing::Values(TimingCase{"Fps25Into10", 10, 25, 1, 50, 20, {10, 10, 10, 10}},
                    TimingCase{"Fps30Into10", 10, 30, 1, 60, 20, {10, 10, 10, 10}},
                    TimingCase{"Fps24Into15", 15, 24, 1, 48, 30, {7, 6, 7, 7, 6, 7}},
                    TimingCase{"Fps30", 30, 30, 1, 60, 60, {3, 4, 3, 3, 4, 3}},
                    TimingCase{"Fps60", 60, 60, 1, 120, 80, {2, 3, 2, 3}},
                    TimingCase{"Fps100", 100, 100, 1, 200, 100, {2, 2, 2, 2}},
                    // Its last frame would show for a hundredth: the one before shows on instead.
                    TimingCase{"Fps100EndingOnAnOddHundredth", 100, 100, 1, 199, 99, {2, 2, 2, 2}},
                    TimingCase{"NtscInto30", 30, 30000, 1001, 60, 59, {7, 3, 3, 4}},
                    TimingCase{"Fps10Into30", 30, 10, 1, 20, 20, {10, 10, 10, 10}},
                    TimingCase{"OneFrame", 10, 25, 1, 1, 1, {4}}),
    [](const testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

} // namespace
