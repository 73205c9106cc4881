// ffmpeg's FLV decoder judges the coded pictures: they decode without error, show the source
// frames, and show exactly what the coder keeps as its reference, over key and inter pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "VideoEncoder/h263_coder.h"
#include "VideoEncoder/h263_picture.h"
#include "support/flv_test_writer.h"
#include "support/moving_pattern.h"
#include "support/run_program.h"
#include "support/yuv_planes.h"

namespace {

struct TempFile {
    std::string path;
    TempFile() {
        char name[] = "/tmp/orvantis-h263-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = std::string(name) + ".flv";
        std::remove(name);
    }
    ~TempFile() { std::remove(path.c_str()); }
};

struct Case {
    int width, height, keyframe;
};

class H263Decoded : public ::testing::TestWithParam<Case> {};

TEST_P(H263Decoded, FfmpegShowsTheSourceAndTheCodersReference) {
    const Case c = GetParam();
    const int frames = 12, quality = 75;
    H263Coder coder(c.width, c.height, quality, c.keyframe);
    const int w = coder.linex(), h = coder.paddedHeight();
    FlvTestWriter flv;
    std::vector<Planes> sources, references;
    int keys = 0;
    for (int t = 0; t < frames; ++t) {
        std::vector<uint8_t> frame = movingPattern(c.width, c.height, t);
        bool key = coder.Encode(frame.data(), frame.size());
        keys += key;
        flv.addVideo(coder.data(), coder.size(), key, uint32_t(t * 40));
        sources.push_back(fromFrame(frame, c.width, c.height, w, h));
        references.push_back(fromPicture(coder.reconstruction(), w, w, h));
    }
    EXPECT_GT(keys, 0);
    EXPECT_LT(keys, frames); // inter pictures too
    TempFile file;
    ASSERT_TRUE(flv.save(file.path));

    ProgramResult yuv =
        RunProgram({"ffmpeg", "-v", "error", "-i", file.path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    ASSERT_EQ(yuv.exitStatus, 0) << yuv.err;
    EXPECT_EQ(yuv.err, "");
    std::vector<Planes> decoded = splitYuv420(yuv.out, w, h);
    ASSERT_EQ(decoded.size(), size_t(frames));
    for (int t = 0; t < frames; ++t) {
        EXPECT_GE(compare(decoded[t], sources[t], c.width, c.height), 30.0) << "frame " << t;
        // The coder rebuilds with the exact inverse transform, decoders with an integer one: a
        // level off here and there; a bitstream a decoder misreads falls far lower.
        EXPECT_GE(compare(decoded[t], references[t], w, h), 45.0) << "frame " << t;
    }

    // The RGB output of the decoder: the whole padded picture of every frame, without error.
    ProgramResult rgb =
        RunProgram({"ffmpeg", "-v", "error", "-i", file.path, "-f", "rawvideo", "-pix_fmt", "rgb32", "-"});
    ASSERT_EQ(rgb.exitStatus, 0) << rgb.err;
    EXPECT_EQ(rgb.err, "");
    EXPECT_EQ(rgb.out.size(), size_t(frames) * w * h * 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, H263Decoded,
                         ::testing::Values(Case{320, 240, 5}, Case{310, 230, 4}, Case{176, 144, 6},
                                           Case{100, 52, 3}, Case{400, 300, 0}, Case{16, 16, 2}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

} // namespace
