// VideoEncoder2 as a filter: the media types it takes and offers, its output buffer, and the
// pictures it delivers in a running graph (sync points, times, dropped frames).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VideoEncoder/VideoEncoder2.h"
#include "support/capture_log.h"
#include "support/graph_helpers.h"
#include "support/moving_pattern.h"
#include "support/test_filters.h"

namespace {

CComPtr<IBaseFilter> Own(VideoEncoder2* filter) {
    CComPtr<IBaseFilter> owner;
    if (filter) filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&owner));
    return owner;
}

CMediaType StreamType(const GUID& major, const GUID& subtype, const GUID& format) {
    CMediaType mt(&major);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&format);
    return mt;
}

CMediaType Rgb32WithFormat(const GUID& format) {
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32);
    mt.SetFormatType(&format);
    return mt;
}

struct TypeCase {
    const char* name;
    CMediaType in, out;
    HRESULT checkInput, checkTransform;
};

class VideoEncoder2Types : public testing::TestWithParam<TypeCase> {};

TEST_P(VideoEncoder2Types, InputAndTransformAnswers) {
    const TypeCase& c = GetParam();
    HRESULT hr = E_FAIL;
    VideoEncoder2* enc = VideoEncoder2::CreateInstance(320, 240, 75, 10, nullptr, &hr);
    ASSERT_EQ(hr, S_OK);
    CComPtr<IBaseFilter> owner = Own(enc);
    EXPECT_EQ(enc->CheckInputType(&c.in), c.checkInput);
    EXPECT_EQ(enc->CheckTransform(&c.in, &c.out), c.checkTransform);
}

const CMediaType kFlvOut = StreamType(MEDIATYPE_Stream, MEDIASUBTYPE_FlvH263, FORMAT_None);

// The input tests of CheckTransform answer with other codes than CheckInputType.
INSTANTIATE_TEST_SUITE_P(
    Types, VideoEncoder2Types,
    testing::Values(TypeCase{"rgb32", VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32), kFlvOut, S_OK, S_OK},
                    TypeCase{"other_size", VideoType(MEDIASUBTYPE_RGB32, 64, 48, 32), kFlvOut, S_OK, S_OK},
                    TypeCase{"videoinfo2", Rgb32WithFormat(FORMAT_VideoInfo2), kFlvOut,
                             VFW_E_TYPE_NOT_ACCEPTED, E_INVALIDARG},
                    TypeCase{"rgb24", VideoType(MEDIASUBTYPE_RGB24, 320, 240, 24), kFlvOut,
                             VFW_E_TYPE_NOT_ACCEPTED, E_FAIL},
                    TypeCase{"yuy2", VideoType(MEDIASUBTYPE_YUY2, 320, 240, 16), kFlvOut,
                             VFW_E_TYPE_NOT_ACCEPTED, E_FAIL},
                    TypeCase{"out_major", VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32),
                             StreamType(MEDIATYPE_Video, MEDIASUBTYPE_FlvH263, FORMAT_None), S_OK, E_FAIL},
                    TypeCase{"out_subtype", VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32),
                             StreamType(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Packet, FORMAT_None), S_OK,
                             E_FAIL},
                    TypeCase{"out_format", VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32),
                             StreamType(MEDIATYPE_Stream, MEDIASUBTYPE_FlvH263, FORMAT_VideoInfo), S_OK,
                             E_FAIL}),
    [](const testing::TestParamInfo<TypeCase>& i) { return std::string(i.param.name); });

TEST(VideoEncoder2, OffersOneOutputTypeAndRefusesMissingTypes) {
    HRESULT hr = E_FAIL;
    VideoEncoder2* enc = VideoEncoder2::CreateInstance(320, 240, 75, 10, nullptr, &hr);
    CComPtr<IBaseFilter> owner = Own(enc);
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB32, 8, 8, 32); // replaced, format block and all
    ASSERT_EQ(enc->GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(*mt.Type(), MEDIATYPE_Stream);
    EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_FlvH263);
    EXPECT_EQ(*mt.FormatType(), FORMAT_None);
    EXPECT_EQ(mt.FormatLength(), 0u);
    EXPECT_TRUE(mt.IsFixedSize());
    EXPECT_EQ(mt.GetSampleSize(), 1u);
    EXPECT_FALSE(mt.IsTemporalCompressed());
    EXPECT_EQ(enc->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(enc->GetMediaType(-1, &mt), E_INVALIDARG);

    CMediaType rgb = VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32);
    EXPECT_EQ(enc->CheckInputType(nullptr), E_POINTER);
    EXPECT_EQ(enc->CheckTransform(nullptr, &kFlvOut), E_POINTER);
    EXPECT_EQ(enc->CheckTransform(&rgb, nullptr), E_POINTER);
}

TEST(VideoEncoder2, FactoryHandsOutTheOnlyReference) {
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(CreateVideoEncoder2(320, 240, 75, 10, reinterpret_cast<void**>(&filter)), S_OK);
    ASSERT_NE(filter, nullptr);
    CLSID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_VideoEncoder2);
    FILTER_INFO info;
    EXPECT_EQ(filter->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(filter->Release(), 0u);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateVideoEncoder2(0, 240, 75, 10, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

// Grants at most 300,000 bytes a buffer.
class StingyAllocator : public CMemAllocator {
  public:
    StingyAllocator() : CMemAllocator(L"StingyAllocator", nullptr, &m_hr) {}
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override {
        ALLOCATOR_PROPERTIES r = *pRequest;
        r.cbBuffer = std::min<LONG>(r.cbBuffer, 300000);
        return CMemAllocator::SetProperties(&r, pActual);
    }

  private:
    HRESULT m_hr = S_OK;
};

TEST(VideoEncoder2, OneBufferOfThePaddedFrameAndNothingLess) {
    HRESULT hr = E_FAIL;
    VideoEncoder2* enc = VideoEncoder2::CreateInstance(310, 230, 75, 10, nullptr, &hr);
    CComPtr<IBaseFilter> owner = Own(enc);
    CComPtr<IMemAllocator> plain;
    ASSERT_EQ(CreateMemoryAllocator(&plain), S_OK);
    ALLOCATOR_PROPERTIES request = {0, 0, 1, 0};
    EXPECT_EQ(enc->DecideBufferSize(plain, &request), E_UNEXPECTED) << "input not connected";

    TestGraph g;
    CComPtr<IBaseFilter> src;
    TestStreamConfig video;
    video.mediaType = VideoType(MEDIASUBTYPE_RGB32, 310, 230, 32);
    TestSource::Create({video}, &src);
    ASSERT_EQ(g.Add(src, L"Source"), S_OK);
    ASSERT_EQ(g.Add(owner, L"Encoder"), S_OK);
    ASSERT_EQ(g.Join(src, 0, owner, 0), S_OK);

    EXPECT_EQ(enc->DecideBufferSize(plain, nullptr), E_POINTER);
    EXPECT_EQ(enc->DecideBufferSize(nullptr, &request), E_POINTER);
    ASSERT_EQ(enc->DecideBufferSize(plain, &request), S_OK);
    ALLOCATOR_PROPERTIES granted = {};
    plain->GetProperties(&granted);
    EXPECT_EQ(granted.cBuffers, 1);
    EXPECT_EQ(granted.cbBuffer, 320 * 240 * 4); // 307,200

    CComPtr<IMemAllocator> stingy;
    (new StingyAllocator())
        ->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&stingy));
    request = {0, 0, 1, 0};
    EXPECT_EQ(enc->DecideBufferSize(stingy, &request), E_FAIL);
}

// A graph of a source of frames, the encoder and a renderer that keeps what it gets.
struct EncodedRun {
    std::vector<CapturedSample> samples;
    std::vector<LONG> events;
};

EncodedRun EncodeFrames(int width, int height, int keyframe, int count,
                        std::function<HRESULT(IMediaSample*, int)> fill) {
    EncodedRun run;
    TestGraph g;
    CComPtr<IBaseFilter> src, enc, sink;
    TestStreamConfig video;
    video.mediaType = VideoType(MEDIASUBTYPE_RGB32, width, height, 32);
    video.sampleCount = count;
    video.fill = std::move(fill);
    TestSource::Create({video}, &src);
    EXPECT_EQ(CreateVideoEncoder2(width, height, 75, keyframe, reinterpret_cast<void**>(&enc)), S_OK);
    CapturingRenderer* renderer =
        CapturingRenderer::Create(AcceptOnly(MEDIATYPE_Stream, MEDIASUBTYPE_FlvH263), &sink);
    g.Add(src, L"Source");
    g.Add(enc, L"Encoder");
    g.Add(sink, L"Sink");
    EXPECT_EQ(g.Join(src, 0, enc, 0), S_OK);
    EXPECT_EQ(g.Join(enc, 0, sink, 0), S_OK);
    EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
    run.samples = renderer->Samples();
    run.events = g.DrainEvents();
    return run;
}

std::function<HRESULT(IMediaSample*, int)> PatternFrames(int width, int height, std::vector<int> empty = {}) {
    return [=](IMediaSample* s, int k) {
        BYTE* data = nullptr;
        s->GetPointer(&data);
        int dropped = 0;
        for (int e : empty) {
            if (e == k) return s->SetActualDataLength(0);
            if (e < k) ++dropped;
        }
        fillMovingPattern(data, width, height, k - dropped);
        return s->SetActualDataLength(width * height * 4);
    };
}

struct KeyCase {
    int keyframe;
    std::vector<bool> sync;
};

class VideoEncoder2SyncPoints : public testing::TestWithParam<KeyCase> {};

TEST_P(VideoEncoder2SyncPoints, KeyFramesAtTheInterval) {
    const KeyCase& c = GetParam();
    const int count = int(c.sync.size());
    EncodedRun run = EncodeFrames(64, 48, c.keyframe, count, PatternFrames(64, 48));
    ASSERT_EQ(run.samples.size(), size_t(count));
    for (int k = 0; k < count; ++k) {
        const CapturedSample& s = run.samples[size_t(k)];
        EXPECT_EQ(s.syncPoint, c.sync[size_t(k)]) << "sample " << k;
        EXPECT_FALSE(s.preroll);
        // A picture starts with its 17-bit start code.
        ASSERT_GE(s.data.size(), 3u);
        EXPECT_EQ(s.data[0], 0);
        EXPECT_EQ(s.data[1], 0);
        EXPECT_EQ(s.data[2] & 0x80, 0x80);
        EXPECT_EQ(s.timeResult, S_OK);
        EXPECT_EQ(s.start, k * 400000LL);
        EXPECT_EQ(s.stop, (k + 1) * 400000LL);
    }
}

INSTANTIATE_TEST_SUITE_P(Intervals, VideoEncoder2SyncPoints,
                         testing::Values(KeyCase{3, {1, 0, 0, 1, 0, 0, 1, 0}}, KeyCase{1, {1, 1, 1, 1}},
                                         KeyCase{0, {1, 0, 0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<KeyCase>& i) {
                             return "every_" + std::to_string(i.param.keyframe);
                         });

TEST(VideoEncoder2, EmptyFramesAreDroppedAndTheCoderCarriesOnAsIfTheyNeverCame) {
    ScopedCaptureLog capture;
    EncodedRun with = EncodeFrames(64, 48, 3, 6, PatternFrames(64, 48, {1, 4}));
    EncodedRun without = EncodeFrames(64, 48, 3, 4, PatternFrames(64, 48));
    ASSERT_EQ(with.samples.size(), 4u);
    ASSERT_EQ(without.samples.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(with.samples[k].data, without.samples[k].data) << "picture " << k;
        EXPECT_EQ(with.samples[k].syncPoint, without.samples[k].syncPoint) << "picture " << k;
    }
    EXPECT_EQ(std::count(with.events.begin(), with.events.end(), EC_QUALITY_CHANGE), 1);
    EXPECT_EQ(std::count(without.events.begin(), without.events.end(), EC_QUALITY_CHANGE), 0);

    int traces = 0;
    for (const LogEntry& e : capture.log.entries()) {
        if (e.text != L"VideoEncoder2::Encode \tif ( 0 == nnn )") continue;
        ++traces;
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(e.file, ".\\VideoEncoder\\VideoEncoder2.cpp");
        EXPECT_GT(e.line, 0);
    }
    EXPECT_EQ(traces, 2);
}

TEST(VideoEncoder2, MissingSamplesAndDataAreRefused) {
    ScopedCaptureLog capture;
    HRESULT hr = E_FAIL;
    VideoEncoder2* enc = VideoEncoder2::CreateInstance(16, 16, 75, 10, nullptr, &hr);
    CComPtr<IBaseFilter> owner = Own(enc);
    std::vector<BYTE> outBuffer(16 * 16 * 4);
    CMediaSample out(L"out", nullptr, &hr, outBuffer.data(), LONG(outBuffer.size()));
    CMediaSample noData(L"in", nullptr, &hr, nullptr, 1024);

    EXPECT_EQ(enc->Transform(nullptr, &out), E_POINTER);
    EXPECT_EQ(enc->Transform(&noData, nullptr), E_POINTER);
    EXPECT_EQ(enc->Transform(&noData, &out), S_FALSE);
    const auto entries = capture.log.entries();
    ASSERT_EQ(entries.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[size_t(i)].level, 2);
        EXPECT_EQ(entries[size_t(i)].text, L"VideoEncoder2::Transform Bad Pointer");
        EXPECT_EQ(entries[size_t(i)].file, ".\\VideoEncoder\\VideoEncoder2.cpp");
    }
    EXPECT_EQ(entries[2].level, 0);
    EXPECT_EQ(entries[2].text, L"VideoEncoder2::Encode if ( NULL == pData )");
}

TEST(VideoEncoder2, APictureLongerThanTheOutputBufferIsNeitherCopiedNorCut) {
    HRESULT hr = E_FAIL;
    VideoEncoder2* enc = VideoEncoder2::CreateInstance(64, 48, 100, 10, nullptr, &hr);
    CComPtr<IBaseFilter> owner = Own(enc);
    std::vector<BYTE> frame = movingPattern(64, 48, 0);
    CMediaSample in(L"in", nullptr, &hr, frame.data(), LONG(frame.size()));
    // The sample's buffer is the first 64 bytes; the rest must stay as it is.
    std::vector<BYTE> memory(4096, 0xA5);
    CMediaSample small(L"small", nullptr, &hr, memory.data(), 64);
    EXPECT_EQ(enc->Transform(&in, &small), VFW_E_BUFFER_OVERFLOW);
    for (size_t i = 64; i < memory.size(); ++i)
        ASSERT_EQ(memory[i], 0xA5) << "byte " << i;

    std::vector<BYTE> next = movingPattern(64, 48, 5), big(64 * 48 * 4);
    CMediaSample in2(L"in2", nullptr, &hr, next.data(), LONG(next.size()));
    CMediaSample enough(L"enough", nullptr, &hr, big.data(), LONG(big.size()));
    EXPECT_EQ(enc->Transform(&in2, &enough), S_OK);
    EXPECT_GT(enough.GetActualDataLength(), 64);
}

} // namespace
