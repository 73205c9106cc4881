// The coder's output, byte for byte, for a fixed set of clips: sizes, qualities, key-frame
// distances, intra and inter pictures, at 1, 4 and 16 threads. The expected hashes are those of the
// coder's defined arithmetic (the inverse transform adding 0.5 and rounding down, as decoders
// do); decoders and the coder's own reference checks accept those pictures, and a change of speed
// must never change a byte.
//
// The clips are made with integer arithmetic only, so that they are the same on every machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "VideoEncoder/h263_coder.h"

namespace {

// Bottom-up RGB32 frame t of a clip: gradients drifting across, a texture of pseudo-random noise of
// the given strength fixed to the picture, a square moving a few pixels a frame, and from frame
// cut on a second scene (so that inter pictures also have intra macroblocks).
std::vector<uint8_t> ClipFrame(int width, int height, int t, int noise, int cut) {
    std::vector<uint8_t> f(size_t(width) * height * 4);
    const bool second = t >= cut;
    const int sx = (t * 5) % (width + 24) - 24, sy = (t * 3) % (height + 24) - 24;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        uint8_t* p = f.data() + size_t(row) * width * 4;
        for (int x = 0; x < width; ++x, p += 4) {
            uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ (second ? 0x5bd1e995u : 0u);
            h ^= h >> 13;
            h *= 0x85ebca6bu;
            h ^= h >> 16;
            int n = int(h % uint32_t(2 * noise + 1)) - noise;
            int r = second ? 200 - (x + 2 * t) % 160 + n : (x * 2 + t * 3) % 256 + n;
            int g = second ? 60 + (y * 3) % 120 - n : (y + t) % 200 + 20 - n / 2;
            int b = second ? (x ^ y) % 256 : (x + y + 255 - t) % 256 + n / 3;
            if (x >= sx && x < sx + 24 && y >= sy && y < sy + 24) r = 240, g = 40, b = 30;
            p[0] = uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
            p[1] = uint8_t(g < 0 ? 0 : g > 255 ? 255 : g);
            p[2] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
            p[3] = uint8_t(t); // never read
        }
    }
    return f;
}

struct Clip {
    const char* name;
    int width, height, quality, keyframe, frames;
    int noise, cut;
    int shortFrame; // a frame given a third of its bytes, or -1
    uint64_t hash;  // FNV-1a of every picture's length, key flag and bytes, in order
};

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t CodeClip(const Clip& c, int threads) {
    H263Coder coder(c.width, c.height, c.quality, c.keyframe, threads);
    uint64_t h = 14695981039346656037ull;
    for (int t = 0; t < c.frames; ++t) {
        // Repeats (all skipped) in the middle of the clip.
        int at = t >= 4 && t < 6 ? 4 : t;
        std::vector<uint8_t> f = ClipFrame(c.width, c.height, at, c.noise, c.cut);
        size_t length = t == c.shortFrame ? f.size() / 3 : f.size();
        unsigned char key = coder.Encode(f.data(), length) ? 1 : 0;
        uint64_t size = coder.size();
        h = Fnv(h, &size, sizeof size);
        h = Fnv(h, &key, 1);
        h = Fnv(h, coder.data(), coder.size());
    }
    return h;
}

const Clip kClips[] = {
    {"one_macroblock", 16, 16, 50, 3, 8, 20, 5, -1, 0x16fd80144b30c5f4ull},
    {"qcif_q100_every_key", 176, 144, 100, 1, 6, 30, 3, -1, 0x5ae915b5aac4b9d4ull},
    {"qvga_q50_key12", 320, 240, 50, 12, 14, 12, 9, -1, 0xad32cba24ad72c58ull},
    {"padded_310x230_q75_only_first", 310, 230, 75, 0, 10, 6, 7, 6, 0x4aa6c97fdd0fc700ull},
    {"qqvga_q0_key3", 160, 120, 0, 3, 10, 60, 4, -1, 0x464a7ea450dd9bb0ull},
    {"wide_400x300_q90_key5", 400, 300, 90, 5, 8, 40, 5, 3, 0x98d043e7a8de20c6ull},
    {"vga_q75_key12", 640, 480, 75, 12, 6, 10, 4, -1, 0x25bf424a03327bf5ull},
    {"tall_48x208_q25_key2", 48, 208, 25, 2, 9, 90, 6, -1, 0x9e68e99346d5d848ull},
};

void PrintTo(const Clip& c, std::ostream* os) {
    *os << c.name;
}

class H263OutputGuard : public testing::TestWithParam<Clip> {};

TEST_P(H263OutputGuard, PicturesAreThoseOfToday) {
    const Clip& c = GetParam();
    for (int threads : {1, 4, 16})
        EXPECT_EQ(CodeClip(c, threads), c.hash)
            << "threads " << threads << ", hash 0x" << std::hex << CodeClip(c, threads);
}

INSTANTIATE_TEST_SUITE_P(Clips, H263OutputGuard, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<Clip>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
