// The encoder in a running graph: it codes a picture on its own thread while its sender prepares
// the next frame, so the pictures must still reach downstream whole and in order with the end of
// stream after the last, and a picture that downstream refuses must abort the graph, the last
// one too (its refusal comes after the sender has already sent everything).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VideoEncoder/VideoEncoder2.h"
#include "VideoEncoder/h263_coder.h"
#include "support/graph_helpers.h"
#include "support/test_filters.h"

namespace {

constexpr int kWidth = 320, kHeight = 240; // several coder threads

struct StreamCase {
    const char* name;
    int frames;
    int refuseAt; // the picture downstream refuses, or -1
};

const StreamCase kStreamCases[] = {
    {"EveryPictureThenTheEnd", 6, -1},
    {"ARefusedPictureAborts", 6, 2},
    {"ARefusedLastPictureAborts", 6, 5},
    {"ARefusedOnlyPictureAborts", 1, 0},
};

class VideoEncoder2Graph : public testing::TestWithParam<StreamCase> {};

// Frame k as the test source fills it: every byte the low byte of k.
std::vector<uint8_t> FrameOf(int k) {
    return std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, uint8_t(k));
}

TEST_P(VideoEncoder2Graph, PicturesGoOutInOrderAndARefusalAborts) {
    const StreamCase& c = GetParam();
    TestStreamConfig stream;
    stream.mediaType = VideoType(MEDIASUBTYPE_RGB32, kWidth, kHeight, 32);
    stream.sampleCount = c.frames;
    stream.bufferCount = 2;
    CComPtr<IBaseFilter> src, enc, xform, sink;
    TestSource::Create({stream}, &src);
    ASSERT_EQ(CreateVideoEncoder2(kWidth, kHeight, 75, 3, reinterpret_cast<void**>(&enc)), S_OK);
    const int refuseAt = c.refuseAt;
    TestTransform* pass =
        TestTransform::Create(&xform, [refuseAt](int k) { return k == refuseAt ? E_FAIL : S_OK; });
    CapturingRenderer* renderer = CapturingRenderer::Create(AcceptAll(), &sink);
    TestGraph g;
    g.Add(src, L"Source");
    g.Add(enc, L"Encoder");
    g.Add(xform, L"Pass");
    g.Add(sink, L"Sink");
    ASSERT_EQ(g.Join(src, 0, enc, 0), S_OK);
    ASSERT_EQ(g.Join(enc, 0, xform, 0), S_OK);
    ASSERT_EQ(g.Join(xform, 0, sink, 0), S_OK);

    const LONG code = g.RunToCompletion();
    g.control->Stop();
    const std::vector<CapturedSample> got = renderer->Samples();
    if (c.refuseAt < 0) {
        EXPECT_EQ(code, EC_COMPLETE);
        EXPECT_EQ(pass->EndOfStreamCalls(), 1);
        ASSERT_EQ(int(got.size()), c.frames);
    } else {
        EXPECT_EQ(code, EC_ERRORABORT);
        EXPECT_EQ(pass->EndOfStreamCalls(), 0) << "no end of a stream that lacks a picture";
        ASSERT_EQ(int(got.size()), c.refuseAt);
    }
    H263Coder coder(kWidth, kHeight, 75, 3);
    for (size_t k = 0; k < got.size(); ++k) {
        const std::vector<uint8_t> frame = FrameOf(int(k));
        const bool key = coder.Encode(frame.data(), frame.size(), false);
        EXPECT_EQ(got[k].data, std::vector<BYTE>(coder.data(), coder.data() + coder.size()))
            << "picture " << k;
        EXPECT_EQ(got[k].syncPoint, key) << "picture " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoEncoder2Graph, testing::ValuesIn(kStreamCases),
                         [](const testing::TestParamInfo<StreamCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
