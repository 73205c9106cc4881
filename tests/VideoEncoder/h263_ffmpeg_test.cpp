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

namespace {

struct Psnr {
    double sum = 0;
    size_t count = 0;
    void add(int a, int b) {
        sum += double(a - b) * (a - b);
        ++count;
    }
    double db() const { return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(count) / sum); }
};

// A 4:2:0 picture of w x h as ffmpeg writes yuv420p.
struct Planes {
    int w = 0, h = 0;
    std::vector<int> y, u, v;
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
};

// A coder picture (full chroma) seen as 4:2:0 the way the coder subsamples: the mean of 2 x 2.
Planes fromPicture(const YUV* pic, int linex, int w, int h) {
    Planes p;
    p.w = w;
    p.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.y.push_back(pic[y * linex + x].y);
    for (int y = 0; y < p.ch(); ++y)
        for (int x = 0; x < p.cw(); ++x) {
            const YUV* a = pic + 2 * y * linex + 2 * x;
            const YUV* b = a + linex;
            p.u.push_back((a[0].u + a[1].u + b[0].u + b[1].u) / 4);
            p.v.push_back((a[0].v + a[1].v + b[0].v + b[1].v) / 4);
        }
    return p;
}

// The source frame in the coder's colour space, padded white as the coder pads it.
Planes fromFrame(const std::vector<uint8_t>& frame, int width, int height, int w, int h) {
    std::vector<YUV> pic(size_t(w) * h + 1024, YUV{255, 128, 128});
    rgb2yuv(pic.data(), frame.data(), w, width, width, height);
    return fromPicture(pic.data(), w, w, h);
}

std::vector<Planes> splitYuv420(const std::string& raw, int w, int h) {
    std::vector<Planes> frames;
    Planes shape;
    shape.w = w;
    shape.h = h;
    size_t ysize = size_t(w) * h, csize = size_t(shape.cw()) * shape.ch();
    for (size_t at = 0; at + ysize + 2 * csize <= raw.size(); at += ysize + 2 * csize) {
        Planes p = shape;
        auto take = [&](std::vector<int>& plane, size_t from, size_t n) {
            for (size_t i = 0; i < n; ++i)
                plane.push_back(uint8_t(raw[from + i]));
        };
        take(p.y, at, ysize);
        take(p.u, at + ysize, csize);
        take(p.v, at + ysize + csize, csize);
        frames.push_back(p);
    }
    return frames;
}

// PSNR of a's region of width x height (chroma to its rounded-up half) against b, all planes.
double compare(const Planes& a, const Planes& b, int width, int height) {
    Psnr s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.add(a.y[y * a.w + x], b.y[y * b.w + x]);
    for (int y = 0; y < (height + 1) / 2; ++y)
        for (int x = 0; x < (width + 1) / 2; ++x) {
            s.add(a.u[y * a.cw() + x], b.u[y * b.cw() + x]);
            s.add(a.v[y * a.cw() + x], b.v[y * b.cw() + x]);
        }
    return s.db();
}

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
