// Over a long run of inter pictures the coder's reference must stay the picture a decoder shows:
// libavcodec's FLV decoder decodes every picture and is compared with the coder's reference, and
// what a viewer loses between a key picture and just before the next must be no more than the
// coder's own pictures lose there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "VideoEncoder/h263_coder.h"
#include "support/flv_h263_decoder.h"
#include "support/yuv_planes.h"

namespace {

const int kWidth = 176, kHeight = 144;
// Pictures 0 and kKeyframe are key pictures; kKeyframe - 1 inter pictures lie between them.
const int kKeyframe = 250, kPictures = kKeyframe + 1;

// A still scene with detail at several scales, like a photograph: octaves of smoothed
// pseudo-random noise, one set per colour, on a grid larger than the frame.
struct Scene {
    static constexpr int kSize = 384;
    std::vector<float> r, g, b;
    Scene() : r(layer(1)), g(layer(2)), b(layer(3)) {}

    static float lattice(int x, int y, int seed) {
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(seed) * 83492791u;
        h ^= h >> 13;
        h *= 0x85ebca6bu;
        h ^= h >> 16;
        return float(h % 1024) / 1023.0f;
    }
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    static std::vector<float> layer(int seed) {
        std::vector<float> out(size_t(kSize) * kSize, 0);
        float amplitude = 150;
        for (int cell : {48, 24, 12, 6}) {
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    int cx = x / cell, cy = y / cell;
                    float fx = smooth(float(x % cell) / cell), fy = smooth(float(y % cell) / cell);
                    float top =
                        lattice(cx, cy, seed + cell) * (1 - fx) + lattice(cx + 1, cy, seed + cell) * fx;
                    float bottom = lattice(cx, cy + 1, seed + cell) * (1 - fx) +
                                   lattice(cx + 1, cy + 1, seed + cell) * fx;
                    out[size_t(y) * kSize + x] += amplitude * (top * (1 - fy) + bottom * fy);
                }
            amplitude /= 2;
        }
        return out;
    }
    // Bilinear sample at (x, y), inside the grid.
    static float at(const std::vector<float>& p, float x, float y) {
        int ix = int(x), iy = int(y);
        float fx = x - ix, fy = y - iy;
        const float* a = &p[size_t(iy) * kSize + ix];
        return (a[0] * (1 - fx) + a[1] * fx) * (1 - fy) + (a[kSize] * (1 - fx) + a[kSize + 1] * fx) * fy;
    }
};

const Scene& scene() {
    static const Scene* s = new Scene;
    return *s;
}

enum Kind { kFade, kMoving };

// Bottom-up RGB32 frame t: the scene fading from full brightness to a fifth of it in place, or
// the scene seen by a camera panning slowly (by fractions of a pixel) across it.
std::vector<uint8_t> Frame(Kind kind, int t) {
    const Scene& s = scene();
    float dx = 8, dy = 8, gain = 1;
    if (kind == kFade) {
        gain = 1 - 0.8f * float(t) / float(kKeyframe);
    } else {
        dx += 0.37f * float(t);
        dy += 0.21f * float(t);
    }
    std::vector<uint8_t> f(size_t(kWidth) * kHeight * 4);
    for (int row = 0; row < kHeight; ++row) {
        const int y = kHeight - 1 - row;
        uint8_t* p = f.data() + size_t(row) * kWidth * 4;
        for (int x = 0; x < kWidth; ++x, p += 4) {
            auto level = [&](const std::vector<float>& plane) {
                float v = gain * Scene::at(plane, float(x) + dx, float(y) + dy);
                return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
            };
            p[0] = level(s.b);
            p[1] = level(s.g);
            p[2] = level(s.r);
            p[3] = 0;
        }
    }
    return f;
}

double LumaPsnr(const Planes& a, const Planes& b) {
    Psnr s;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.add(a.y[y * a.w + x], b.y[y * b.w + x]);
    return s.db();
}

struct Case {
    const char* name;
    Kind kind;
    int quality;
    // The largest mean difference from the coder's reference. Decoders rebuild with an integer
    // inverse transform, a level off here and there; each inter picture that codes a macroblock
    // adds such differences that the coder never sees, until the next key picture. At quality 90
    // with a pan, where every macroblock is coded in every picture, they reach 0.07 on average
    // after 249 inter pictures; a reference that parts from the decoder's as a rule goes far higher.
    double meanDifference;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class H263Drift : public testing::TestWithParam<Case> {};

TEST_P(H263Drift, DecoderShowsTheCodersReferenceUntilTheNextKeyPicture) {
    const Case c = GetParam();
    H263Coder coder(kWidth, kHeight, c.quality, kKeyframe);
    const int w = coder.linex(), h = coder.paddedHeight();
    FlvH263Decoder decoder;
    double sum = 0;
    size_t count = 0;
    int largest = 0, largestAt = -1;
    std::vector<double> psnr, referencePsnr;
    for (int t = 0; t < kPictures; ++t) {
        std::vector<uint8_t> frame = Frame(c.kind, t);
        bool key = coder.Encode(frame.data(), frame.size());
        ASSERT_EQ(key, t % kKeyframe == 0) << "picture " << t;
        Planes decoded;
        ASSERT_TRUE(decoder.decode(coder.data(), coder.size(), &decoded))
            << decoder.error() << ", picture " << t;
        ASSERT_EQ(decoded.w, w);
        ASSERT_EQ(decoded.h, h);
        Planes reference = fromPicture(coder.reconstruction(), w, w, h);
        auto plane = [&](const std::vector<int>& a, const std::vector<int>& b) {
            for (size_t i = 0; i < a.size(); ++i) {
                int d = std::abs(a[i] - b[i]);
                sum += d;
                if (d > largest) largest = d, largestAt = t;
            }
            count += a.size();
        };
        plane(decoded.y, reference.y);
        plane(decoded.u, reference.u);
        plane(decoded.v, reference.v);
        Planes source = fromFrame(frame, kWidth, kHeight, w, h);
        psnr.push_back(LumaPsnr(decoded, source));
        referencePsnr.push_back(LumaPsnr(reference, source));
    }
    const double mean = sum / double(count);
    EXPECT_LT(mean, c.meanDifference) << "mean difference from the coder's reference";
    EXPECT_LT(largest, 8) << "largest difference from the coder's reference, picture " << largestAt;
    // The Y PSNR just before the second key picture against that at the key picture: a viewer loses
    // no more than 1 dB beyond what the coder's own inter pictures lose there.
    const double shown = psnr[kKeyframe] - psnr[kKeyframe - 1];
    const double coded = referencePsnr[kKeyframe] - referencePsnr[kKeyframe - 1];
    EXPECT_NEAR(shown, coded, 1.0) << "decoded Y PSNR " << psnr[kKeyframe - 1]
                                   << " dB before the key picture, " << psnr[kKeyframe]
                                   << " dB at it; the coder's reference " << referencePsnr[kKeyframe - 1]
                                   << " and " << referencePsnr[kKeyframe] << " dB";
    RecordProperty("mean_difference", std::to_string(mean));
    RecordProperty("psnr_before_key", std::to_string(psnr[kKeyframe - 1]));
    RecordProperty("psnr_at_key", std::to_string(psnr[kKeyframe]));
}

INSTANTIATE_TEST_SUITE_P(Clips, H263Drift,
                         testing::Values(Case{"fade_q90", kFade, 90, 0.05},
                                         Case{"moving_q75", kMoving, 75, 0.05},
                                         Case{"moving_q90", kMoving, 90, 0.1}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
