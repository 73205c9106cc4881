// SWF movies written by the sample host, judged by ffmpeg and zlib.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/tone.h"
#include "support/yuv_planes.h"
#include "support/zlib_inflate.h"
#include "test_pattern.h"

namespace {
// Each test runs the host as a separate program in its own temporary folder, then examines the
// movie it left there. Pictures are checked against frames redrawn in the test, sound against the
// expected tone, and the compressed form against the plain one byte for byte.
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";
// These repeat the host arguments spelled out in the tests: 10 fps for 2 s must give 20 pictures,
// so change both together.
constexpr int kW = 176, kH = 144, kFps = 10, kSeconds = 2;

// The decoded pictures of the movie against the frames the host's pattern drew.
double WorstPsnr(const std::string& movie, size_t* frames) {
    ProgramResult r =
        RunProgram({"ffmpeg", "-v", "error", "-i", movie, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // ffmpeg can report damaged data and still exit with 0, so its error output must be empty too.
    EXPECT_EQ(r.err, "");
    std::vector<Planes> pictures = splitYuv420(r.out, kW, kH);
    *frames = pictures.size();
    // With no pictures this value is returned and passes any lower bound, so callers must check
    // the frame count as well.
    double worst = 1e9;
    std::vector<uint8_t> frame(size_t(kW) * kH * 4);
    for (size_t n = 0; n < pictures.size(); ++n) {
        // Pictures are matched by index alone, so a dropped or repeated one misaligns all that
        // follow.
        DrawTestFrame(frame.data(), kW, kH, long(n));
        worst = std::min(worst, compare(pictures[n], fromFrame(frame, kW, kH, kW, kH), kW, kH));
    }
    return worst;
}
} // namespace

TEST(ExportSwfHost, PlainMovieWithSoundAndVideo) {
    TempFolder dir;
    std::string out = dir.file("movie.swf");
    ProgramResult r = RunProgram({kHost, "--type", "swf", "-o", out, "--size", "176x144", "--fps", "10",
                                  "--duration", "2", "--quality", "75"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadWholeFile(out).substr(0, 3), "FWS");
    size_t frames = 0;
    EXPECT_GE(WorstPsnr(out, &frames), 30.0);
    EXPECT_EQ(frames, size_t(kFps * kSeconds));

    ProgramResult pcm =
        RunProgram({"ffmpeg", "-v", "error", "-i", out, "-vn", "-f", "s16le", "-ac", "2", "-"});
    ASSERT_EQ(pcm.exitStatus, 0) << pcm.err;
    std::vector<double> left = LeftChannel(pcm.out);
    // Nine tenths of 2 s at 44100 Hz is 79380 samples.
    ASSERT_GE(left.size(), size_t(44100 * kSeconds * 9 / 10));
    EXPECT_GT(ToneShare(left, 4410, 44100, kToneHz), 0.9);
}

TEST(ExportSwfHost, CompressedMovieInflatesToThePlainOne) {
    TempFolder dir;
    std::string plain = dir.file("plain.swf"), packed = dir.file("packed.swf");
    for (const std::string& file : {plain, packed}) {
        std::vector<std::string> args = {kHost,     "--type", "swf", "-o",         file, "--size",
                                         "176x144", "--fps",  "10",  "--duration", "1"};
        if (file == packed) args.push_back("--compress");
        ProgramResult r = RunProgram(args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
    }
    std::string a = ReadWholeFile(plain), b = ReadWholeFile(packed);
    ASSERT_GT(a.size(), 8u);
    // The subtraction of 8 below would wrap around on a shorter file.
    ASSERT_GT(b.size(), 8u);
    EXPECT_EQ(b.substr(0, 3), "CWS");
    EXPECT_EQ(a.substr(3, 5), b.substr(3, 5)); // version and the same FileLength
    bool complete = false;
    // A CWS file leaves its first 8 bytes uncompressed; the zlib stream starts right after them.
    std::vector<uint8_t> inflated =
        InflateAll(reinterpret_cast<const uint8_t*>(b.data()) + 8, b.size() - 8, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), a.substr(8));
}

TEST(ExportSwfHost, VideoOnlyMovie) {
    TempFolder dir;
    std::string out = dir.file("silent.swf");
    ProgramResult r = RunProgram({kHost, "--type", "swf", "-o", out, "--size", "176x144", "--fps", "10",
                                  "--duration", "2", "--no-audio"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    ProgramResult probe = RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "default=nw=1:nk=1", out});
    // ffprobe prints one line per stream, so a sound stream would add a second line.
    EXPECT_EQ(probe.out, "video\n");
    size_t frames = 0;
    EXPECT_GE(WorstPsnr(out, &frames), 30.0);
    EXPECT_EQ(frames, size_t(kFps * kSeconds));
}
