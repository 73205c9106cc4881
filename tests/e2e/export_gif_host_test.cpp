// Animated GIFs written by the sample host, judged by ffprobe, ffmpeg and giflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "test_pattern.h"

namespace {
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";
constexpr int kW = 160, kH = 120, kFps = 10, kSeconds = 2;

// Mean absolute difference per channel between each decoded picture (RGB, top row first) and
// the frame the host's pattern drew (bottom-up BGRA), over 4 x 4 blocks so that the dithering's
// noise averages out, per frame; upsideDown compares with the pattern turned over.
std::vector<double> BlockErrors(const std::string& raw, size_t frames, bool upsideDown) {
    const size_t frameBytes = size_t(kW) * kH * 3;
    std::vector<uint8_t> drawn(size_t(kW) * kH * 4);
    std::vector<double> errors;
    for (size_t n = 0; n < frames; ++n) {
        DrawTestFrame(drawn.data(), kW, kH, long(n));
        const auto* picture = reinterpret_cast<const uint8_t*>(raw.data()) + n * frameBytes;
        double sum = 0;
        int blocks = 0;
        for (int by = 0; by < kH; by += 4)
            for (int bx = 0; bx < kW; bx += 4, ++blocks)
                for (int c = 0; c < 3; ++c) {
                    int got = 0, want = 0;
                    for (int y = by; y < by + 4; ++y)
                        for (int x = bx; x < bx + 4; ++x) {
                            got += picture[(size_t(y) * kW + x) * 3 + c];
                            const int row = upsideDown ? y : kH - 1 - y;
                            want += drawn[(size_t(row) * kW + x) * 4 + (2 - c)];
                        }
                    sum += std::abs(got - want) / 16.0;
                }
        errors.push_back(sum / (blocks * 3));
    }
    return errors;
}

TEST(ExportGifHost, AnimationAtTheRequestedRateAndSize) {
    for (bool withAudio : {true, false}) {
        TempFolder dir;
        ScopedTmpDir tmp; // the host inherits it: no frame file may be left in it
        const std::string out = dir.file("x.gif");
        std::vector<std::string> args = {kHost,     "--type", "gif", "-o",         out, "--size",
                                         "160x120", "--fps",  "10",  "--duration", "2"};
        if (!withAudio) args.push_back("--no-audio");
        ProgramResult r = RunProgram(args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_TRUE(tmp.Names().empty());

        std::map<std::string, std::string> probe =
            Probe({"-count_frames", "-show_entries", "stream=width,height,nb_read_frames", out});
        EXPECT_EQ(probe["width"], "160");
        EXPECT_EQ(probe["height"], "120");
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFps * kSeconds));

        ProgramResult raw = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-fps_mode", "passthrough", "-f",
                                        "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_EQ(raw.exitStatus, 0) << raw.err;
        EXPECT_EQ(raw.err, "");
        const size_t frames = raw.out.size() / (size_t(kW) * kH * 3);
        ASSERT_EQ(frames, size_t(kFps * kSeconds));
        // Loosely alike (the palette is fixed), and far more alike than the pattern upside down.
        const std::vector<double> upright = BlockErrors(raw.out, frames, false);
        const std::vector<double> turned = BlockErrors(raw.out, frames, true);
        const double worst = *std::max_element(upright.begin(), upright.end());
        EXPECT_LT(worst, 6.0) << withAudio;
        EXPECT_GT(*std::min_element(turned.begin(), turned.end()), 2 * worst) << withAudio;

        GifRead gif = ReadGif(out);
        ASSERT_TRUE(gif.ok);
        ASSERT_EQ(gif.frames.size(), size_t(kFps * kSeconds));
        for (const GifFrameRead& f : gif.frames)
            EXPECT_EQ(f.delay, 100 / kFps);
    }
}

struct RateCase {
    int fps;
    std::string frames; // in the GIF
};

class ExportGifHostRate : public testing::TestWithParam<RateCase> {};

// ffprobe plays a delay below 2 hundredths as 10, as browsers do: the GIF lasts as long as the
// export at every rate.
TEST_P(ExportGifHostRate, LastsAsLongAsTheExport) {
    const RateCase& c = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string out = dir.file("x.gif");
    ProgramResult r = RunProgram({kHost, "--type", "gif", "-o", out, "--size", "32x24", "--fps",
                                  std::to_string(c.fps), "--duration", "2", "--no-audio"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::map<std::string, std::string> probe =
        Probe({"-show_entries", "format=duration:stream=nb_frames", "-select_streams", "v:0", out});
    EXPECT_EQ(probe["duration"], "2.000000");
    EXPECT_EQ(probe["nb_frames"], c.frames);
    EXPECT_TRUE(tmp.Names().empty());
}

INSTANTIATE_TEST_SUITE_P(Host, ExportGifHostRate,
                         testing::Values(RateCase{10, "20"}, RateCase{24, "48"}, RateCase{30, "60"},
                                         RateCase{60, "80"}, RateCase{100, "100"}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                             return "Fps" + std::to_string(info.param.fps);
                         });

TEST(ExportGifHost, AnOutputThatCannotBeWrittenFailsTheExport) {
    TempFolder dir;
    ScopedTmpDir tmp;
    ProgramResult r = RunProgram({kHost, "--type", "gif", "-o", dir.file("missing/x.gif"), "--size",
                                  "160x120", "--fps", "10", "--duration", "1", "--no-audio"});
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_TRUE(tmp.Names().empty());
}

} // namespace
