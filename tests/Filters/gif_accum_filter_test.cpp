// The GIF writer filter: the types it takes, its settings, the frames it takes at its rate, the
// scaling and orientation of what it stores, and its events at the end of the stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Filters/GifAccumFilter.h"
#include "mfc/cstring.h"
#include "support/gif_reader.h"
#include "support/graph_helpers.h"
#include "support/scoped_tmpdir.h"
#include "support/test_filters.h"

namespace {

// A filter driven by hand: its type checked and its samples given to Receive directly.
struct Rig {
    CComPtr<IBaseFilter> base;
    CComQIPtr<IGifAccum> settings;
    GifAccumFilter* filter = nullptr;
    TempFolder out; // made before the temporary folder moves, so not inside it
    ScopedTmpDir tmp;
    std::string path = out.file("out.gif");

    Rig() {
        EXPECT_EQ(CreateGifAccumFilter(reinterpret_cast<void**>(&base)), S_OK);
        settings = base;
        filter = static_cast<GifAccumFilter*>(static_cast<CBaseRenderer*>(base.p));
        EXPECT_EQ(settings->SetGifAccumFilePath(CStringW::FromUtf8(path).GetString()), S_OK);
    }
    // Frames of w x h pixels, each pixel filled by colour(x, row in memory).
    void Feed(SamplePool& pool, int w, int h, int count, REFERENCE_TIME length,
              uint32_t (*colour)(int x, int row, int k)) {
        for (int k = 0; k < count; ++k) {
            std::vector<uint8_t> bytes;
            for (int row = 0; row < h; ++row)
                for (int x = 0; x < w; ++x) {
                    const uint32_t c = colour(x, row, k);
                    bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
                }
            CComPtr<IMediaSample> s = pool.Sample(bytes);
            REFERENCE_TIME start = k * length, end = (k + 1) * length;
            s->SetTime(&start, &end);
            EXPECT_EQ(filter->Receive(s), S_OK);
        }
    }
};

uint32_t Grey(int, int, int) {
    return 0x808080;
}
// Palette colours: the first half of the rows in memory black, the others white.
int g_rows = 4;
uint32_t FirstHalfBlack(int, int row, int) {
    return row < g_rows / 2 ? 0x000000 : 0xFFFFFF;
}

TEST(GifAccumFilter, TypesItTakes) {
    Rig rig;
    EXPECT_EQ(rig.filter->CheckMediaType(nullptr), E_POINTER);
    EXPECT_EQ(rig.filter->CheckMediaType(&static_cast<const CMediaType&>(PcmType(44100, 2))), E_INVALIDARG);
    CMediaType rgb24 = VideoType(MEDIASUBTYPE_RGB24, 16, 16, 24);
    EXPECT_EQ(rig.filter->CheckMediaType(&rgb24), E_INVALIDARG);
    CMediaType other = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
    other.SetFormatType(&FORMAT_WaveFormatEx);
    EXPECT_EQ(rig.filter->CheckMediaType(&other), E_INVALIDARG);

    struct Case {
        const GUID* format;
        ULONG size;
        size_t widthAt, heightAt;
    } cases[] = {{&FORMAT_VideoInfo, 88, 52, 56},
                 {&FORMAT_VideoInfo2, 112, 76, 80},
                 {&FORMAT_MPEGVideo, 104, 52, 56},
                 {&FORMAT_MPEG2Video, 136, 76, 80}};
    for (const Case& c : cases) {
        // A fresh filter each time: the first accepted type fixes the GIF's size.
        Rig r;
        CMediaType mt(&MEDIATYPE_Video);
        mt.SetSubtype(&MEDIASUBTYPE_RGB32);
        mt.SetFormatType(c.format);
        std::vector<BYTE> block(c.size, 0);
        const int32_t w = 6, h = 4;
        std::memcpy(&block[c.widthAt], &w, 4);
        std::memcpy(&block[c.heightAt], &h, 4);
        mt.SetFormat(block.data(), c.size);
        EXPECT_EQ(r.filter->CheckMediaType(&mt), S_OK);
        // The size read is the GIF's size: a frame of it is stored unscaled.
        SamplePool pool(1, 6 * 4 * 4);
        r.Feed(pool, 6, 4, 1, 10000000, Grey);
        r.filter->EndOfStream();
        GifRead gif = ReadGif(r.path);
        ASSERT_TRUE(gif.ok);
        EXPECT_EQ(gif.width, 6);
        EXPECT_EQ(gif.height, 4);
        EXPECT_EQ(gif.frames.size(), 1u);
    }
    // A block one byte short is accepted without its size being read.
    Rig r;
    CMediaType shortBlock = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
    std::vector<BYTE> bytes(shortBlock.pbFormat, shortBlock.pbFormat + 87);
    shortBlock.SetFormat(bytes.data(), 87);
    EXPECT_EQ(r.filter->CheckMediaType(&shortBlock), S_OK);
}

TEST(GifAccumFilter, TakesFramesAtItsRate) {
    struct Case {
        int fps;
        REFERENCE_TIME sampleLength;
        int samples;
        std::vector<int> delays;
        REFERENCE_TIME lastEnd;
    } cases[] = {
        {10, 400000, 10, {10, 10, 10, 10}, 3200000}, // 25 fps into 10: the 1st, 3rd, 6th and 8th
        {30, 333333, 5, {3, 4, 3, 3, 4}, 1666665},   // the same rate: every one, the first included
        {15, 666666, 4, {7, 6, 7, 7}, 2666664},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.settings->SetGifAccumSetFPS(c.fps), S_OK);
        CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 8, 8, 32);
        ASSERT_EQ(rig.filter->CheckMediaType(&mt), S_OK);
        SamplePool pool(1, 8 * 8 * 4);
        rig.Feed(pool, 8, 8, c.samples, c.sampleLength, Grey);
        REFERENCE_TIME last = 0;
        rig.settings->GetGifAccumLastFrameTime(&last);
        EXPECT_EQ(last, c.lastEnd) << c.fps;
        // The rate stays once frames have come.
        EXPECT_EQ(rig.settings->SetGifAccumSetFPS(c.fps), VFW_E_WRONG_STATE);
        // The frame files are there until the end of the stream, and gone after it.
        EXPECT_EQ(rig.tmp.FileNames().size(), c.delays.size());
        rig.filter->EndOfStream();
        EXPECT_TRUE(rig.tmp.Names().empty());
        GifRead gif = ReadGif(rig.path);
        ASSERT_TRUE(gif.ok);
        std::vector<int> delays;
        for (const GifFrameRead& f : gif.frames)
            delays.push_back(f.delay);
        EXPECT_EQ(delays, c.delays) << c.fps;
    }
}

TEST(GifAccumFilter, StoresFramesUprightScaledOrNot) {
    struct Case {
        const char* name;
        int inWidth, inHeight; // a negative height: a top-down frame
        int outWidth, outHeight;
    } cases[] = {{"same size, not scaled", 4, 4, 4, 4},
                 {"scaled down", 8, 8, 4, 2},
                 {"top-down, not scaled", 4, -4, 4, 4},
                 {"top-down, scaled up", 4, -4, 8, 8}};
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.settings->SetGifAccumSetResolution(c.outWidth, c.outHeight), S_OK);
        CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, c.inWidth, c.inHeight, 32);
        ASSERT_EQ(rig.filter->CheckMediaType(&mt), S_OK);
        const int rows = std::abs(c.inHeight);
        SamplePool pool(1, c.inWidth * rows * 4);
        // The first rows in memory black: the bottom of a bottom-up frame, the top of a top-down one.
        g_rows = rows;
        rig.Feed(pool, c.inWidth, rows, 1, 10000000, FirstHalfBlack);
        rig.filter->EndOfStream();
        GifRead gif = ReadGif(rig.path);
        ASSERT_TRUE(gif.ok) << c.name;
        EXPECT_EQ(gif.width, c.outWidth) << c.name;
        EXPECT_EQ(gif.height, c.outHeight) << c.name;
        ASSERT_EQ(gif.frames.size(), 1u) << c.name;
        const std::vector<uint32_t>& px = gif.frames[0].colours;
        const bool blackOnTop = c.inHeight < 0;
        const uint32_t top = px.front(), bottom = px.back();
        EXPECT_EQ(top, blackOnTop ? 0x000000u : 0xFFFFFFu) << c.name;
        EXPECT_EQ(bottom, blackOnTop ? 0xFFFFFFu : 0x000000u) << c.name;
    }
}

TEST(GifAccumFilter, SettingsItRefuses) {
    Rig rig;
    EXPECT_EQ(rig.settings->SetGifAccumFilePath(nullptr), E_POINTER);
    const std::wstring longest(259, L'a'), tooLong(260, L'a');
    EXPECT_EQ(rig.settings->SetGifAccumFilePath(longest.c_str()), S_OK);
    EXPECT_EQ(rig.settings->SetGifAccumFilePath(tooLong.c_str()), E_INVALIDARG);
    EXPECT_EQ(rig.settings->SetGifAccumSetFPS(0), E_INVALIDARG);
    EXPECT_EQ(rig.settings->SetGifAccumSetFPS(-1), E_INVALIDARG);
    EXPECT_EQ(rig.settings->SetGifAccumSetFPS(101), E_INVALIDARG);
    EXPECT_EQ(rig.settings->SetGifAccumSetResolution(0, 10), E_INVALIDARG);
    EXPECT_EQ(rig.settings->SetGifAccumSetQuality(0), S_OK);
    EXPECT_EQ(rig.settings->GetGifAccumLastFrameTime(nullptr), E_POINTER);
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 8, 8, 32);
    ASSERT_EQ(rig.filter->CheckMediaType(&mt), S_OK);
    EXPECT_EQ(rig.settings->SetGifAccumSetResolution(4, 4), VFW_E_WRONG_STATE);
}

TEST(GifAccumFilter, DropsWhatItCannotTake) {
    {
        // No path: nothing stored, nothing written.
        ScopedTmpDir tmp;
        CComPtr<IBaseFilter> base;
        ASSERT_EQ(CreateGifAccumFilter(reinterpret_cast<void**>(&base)), S_OK);
        auto* filter = static_cast<GifAccumFilter*>(static_cast<CBaseRenderer*>(base.p));
        CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 8, 8, 32);
        ASSERT_EQ(filter->CheckMediaType(&mt), S_OK);
        SamplePool pool(1, 256);
        CComPtr<IMediaSample> s = pool.Sample(std::vector<uint8_t>(256, 0x40));
        REFERENCE_TIME a = 0, b = 10000000;
        s->SetTime(&a, &b);
        EXPECT_EQ(filter->Receive(s), S_OK);
        EXPECT_TRUE(tmp.FileNames().empty());
        filter->EndOfStream();
    }
    Rig rig;
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 8, 8, 32);
    ASSERT_EQ(rig.filter->CheckMediaType(&mt), S_OK);
    SamplePool pool(1, 8 * 8 * 4);
    // A sample shorter than its frame, and one without times.
    CComPtr<IMediaSample> shortSample = pool.Sample(std::vector<uint8_t>(100, 0));
    REFERENCE_TIME a = 0, b = 10000000;
    shortSample->SetTime(&a, &b);
    EXPECT_EQ(rig.filter->Receive(shortSample), S_OK);
    shortSample.Release();
    CComPtr<IMediaSample> untimed = pool.Sample(std::vector<uint8_t>(256, 0));
    EXPECT_EQ(rig.filter->Receive(untimed), S_OK);
    untimed.Release();
    EXPECT_TRUE(rig.tmp.FileNames().empty());
    REFERENCE_TIME last = -1;
    rig.settings->GetGifAccumLastFrameTime(&last);
    EXPECT_EQ(last, 0);
}

// The filter in a running graph: the end of the stream reaches the graph as EC_GIFACCUM_EOS,
// then (when the animation cannot be written) EC_ERRORABORT, then EC_COMPLETE.
TEST(GifAccumFilter, EventsAtTheEndOfTheStream) {
    for (bool writable : {true, false}) {
        TempFolder out;
        ScopedTmpDir tmp;
        const std::string path = writable ? out.file("x.gif") : out.file("missing/x.gif");
        TestGraph g;
        CComPtr<IBaseFilter> src, gif;
        TestStreamConfig config;
        config.mediaType = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
        config.sampleCount = 10;
        TestSource::Create({config}, &src);
        ASSERT_EQ(CreateGifAccumFilter(reinterpret_cast<void**>(&gif)), S_OK);
        CComQIPtr<IGifAccum> settings(gif);
        settings->SetGifAccumFilePath(CStringW::FromUtf8(path).GetString());
        settings->SetGifAccumSetFPS(10);
        g.Add(src, L"Source");
        g.Add(gif, L"Gif");
        ASSERT_EQ(g.Join(src, 0, gif, 0), S_OK);
        EXPECT_EQ(g.RunToCompletion(), writable ? EC_COMPLETE : EC_ERRORABORT);
        g.control->Stop();
        std::vector<LONG> events = g.DrainEvents();
        const std::vector<LONG> expected =
            writable ? std::vector<LONG>{EC_GIFACCUM_EOS, EC_COMPLETE}
                     : std::vector<LONG>{EC_GIFACCUM_EOS, EC_ERRORABORT, EC_COMPLETE};
        EXPECT_EQ(events, expected) << writable;
        EXPECT_TRUE(tmp.Names().empty());
        if (writable) {
            GifRead read = ReadGif(path);
            ASSERT_TRUE(read.ok);
            EXPECT_EQ(read.frames.size(), 4u); // 0.4 s at 10 frames per second
        }
    }
}

} // namespace
