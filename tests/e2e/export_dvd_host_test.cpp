// The sample host's MPEG and DVD exports end to end: a DVD MPEG at the -o file, a DVD-Video disc
// through --burn-to that DVD readers open and play, failures that exit non-zero naming the result
// code and the cause, and no intermediate file left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/dvd_disc.h"
#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";

// Runs the host with TMPDIR (and PATH, when given) set for it alone.
ProgramResult RunHost(std::vector<std::string> args, const std::string& tmpdir,
                      const std::string& path = {}) {
    std::vector<std::string> argv = {"env", "-u", "ORVANTIS_BURNER", "TMPDIR=" + tmpdir};
    if (!path.empty()) argv.push_back("PATH=" + path);
    argv.push_back(kHost);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

bool Empty(const std::string& folder) {
    return std::filesystem::is_empty(folder);
}

TEST(ExportDvdHost, MpegTypeWritesADvdMpegForEachTvSystem) {
    struct Case {
        const char* tv;
        const char* size;
        bool withAudio;
    } cases[] = {{"pal", "720x576", true}, {"ntsc", "720x480", true}, {"pal", "720x576", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tv);
        TempFolder dir, tmp;
        const std::string out = dir.file("my clip.mpg");
        std::vector<std::string> args = {"--type", "mpeg",   "-o",      out,          "--tv",
                                         c.tv,     "--size", "176x144", "--duration", "1"};
        if (!c.withAudio) args.push_back("--no-audio");
        ProgramResult r = RunHost(args, tmp.path());
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_NE(r.err.find("wrote " + out), std::string::npos) << r.err;
        auto video = Probe({"-select_streams", "v", "-show_entries", "stream=codec_name,width,height", out});
        EXPECT_EQ(video["codec_name"], "mpeg2video");
        EXPECT_EQ(video["width"] + "x" + video["height"], c.size);
        auto audio = Probe({"-select_streams", "a", "-show_entries", "stream=codec_name", out});
        EXPECT_EQ(audio["codec_name"], c.withAudio ? "ac3" : "");
        ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
        EXPECT_EQ(decode.exitStatus, 0);
        EXPECT_EQ(decode.err, "");
        EXPECT_TRUE(Empty(tmp.path())); // the intermediate file is gone
    }
}

// The number of pictures ffprobe decodes from a file's first video stream; the test fails when
// any of them does not decode.
long DecodedPictures(const std::string& file) {
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", file});
    return probe["nb_read_frames"].empty() ? -1 : std::stol(probe["nb_read_frames"]);
}

struct DiscCase {
    const char* tv;
    const char* tvSystem;
    int width, height;
    double frameRate;
};

class ExportDvdDisc : public testing::TestWithParam<DiscCase> {};

// The burnt disc as DVD players see it: libdvdread opens it through UDF and finds one title of
// the export's length, libdvdnav plays that title to its end, and every picture it delivers
// decodes.
TEST_P(ExportDvdDisc, DvdReadersOpenAndPlayTheBurntDisc) {
    const DiscCase& c = GetParam();
    constexpr double kSeconds = 1.2;
    TempFolder dir, tmp;
    const std::string disc = dir.file("disc.iso");
    ProgramResult r = RunHost({"--type", "dvd", "--tv", c.tv, "--burn-to", disc, "--size", "176x144",
                               "--duration", std::to_string(kSeconds)},
                              tmp.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(Empty(tmp.path()));

    ProgramResult udf = RunProgram({"udfinfo", disc});
    EXPECT_EQ(udf.exitStatus, 0) << udf.err;
    EXPECT_NE(udf.out.find("\nudfrev=1.02\n"), std::string::npos) << udf.out;

    std::string error;
    const std::optional<DvdTitleInfo> info = ReadDvdTitleInfo(disc, &error);
    ASSERT_TRUE(info.has_value()) << error;
    EXPECT_EQ(info->titles, 1);
    EXPECT_EQ(info->chapters, 1);
    EXPECT_NEAR(info->frameRate, c.frameRate, 0.001);
    // As long as the export, to a frame.
    const long exportFrames = std::lround(kSeconds * c.frameRate);
    EXPECT_LE(std::labs(info->frames - exportFrames), 1) << info->seconds << " s";
    EXPECT_EQ(info->tvSystem, c.tvSystem);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->audio, std::vector<std::string>{"ac3"});

    const std::string vob = dir.file("title.vob");
    ProgramResult extract =
        RunProgram({"xorriso", "-osirrox", "on", "-indev", disc, "-extract", "/VIDEO_TS/VTS_01_1.VOB", vob});
    ASSERT_EQ(extract.exitStatus, 0) << extract.err;
    const std::string vobBytes = ReadWholeFile(vob);
    for (DvdStart start : {DvdStart::FirstPlay, DvdStart::Title1}) {
        SCOPED_TRACE(start == DvdStart::FirstPlay ? "from the first play" : "title 1 chosen");
        const std::optional<std::string> played = PlayDvd(disc, start, &error);
        ASSERT_TRUE(played.has_value()) << error;
        // The title is one cell: playing the disc reads the title VOB from its first block to its
        // last, once, and stops.
        EXPECT_TRUE(*played == vobBytes) << played->size() << " bytes played of " << vobBytes.size();
    }
    // All of it decodes, sound included, and it holds every picture of the export.
    ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", vob, "-map", "0", "-f", "null", "-"});
    EXPECT_EQ(decode.exitStatus, 0);
    EXPECT_EQ(decode.err, "");
    auto audio = Probe({"-select_streams", "a", "-show_entries", "stream=codec_name", vob});
    EXPECT_EQ(audio["codec_name"], "ac3");
    EXPECT_EQ(DecodedPictures(vob), exportFrames);
}

INSTANTIATE_TEST_SUITE_P(TvSystems, ExportDvdDisc,
                         testing::Values(DiscCase{"pal", "PAL", 720, 576, 25.0},
                                         DiscCase{"ntsc", "NTSC", 720, 480, 30000.0 / 1001}),
                         [](const testing::TestParamInfo<DiscCase>& info) {
                             return std::string(info.param.tv);
                         });

TEST(ExportDvdHost, AFailingConversionExitsNonZeroNamingTheCode) {
    TempFolder dir, tmp, emptyBin;
    // No ffmpeg in the search.
    ProgramResult r =
        RunHost({"--type", "mpeg", "-o", dir.file("x.mpg"), "--duration", "1"}, tmp.path(), emptyBin.path());
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_NE(r.err.find("the MPEG conversion failed with result 1"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.mpg")));
    EXPECT_TRUE(Empty(tmp.path()));
    // No burner device.
    r = RunHost({"--type", "dvd", "--duration", "1"}, tmp.path());
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_NE(r.err.find("Error during create dvd.\nError code: 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the DVD job failed with code 2"), std::string::npos) << r.err;
    EXPECT_TRUE(Empty(tmp.path()));
    // No image tool: ffmpeg and dvdauthor run, genisoimage is nowhere.
    for (const char* tool : {"ffmpeg", "dvdauthor"})
        std::filesystem::create_symlink(std::string("/usr/bin/") + tool, emptyBin.file(tool));
    const std::string disc = dir.file("disc.iso");
    r = RunHost({"--type", "dvd", "--burn-to", disc, "--size", "176x144", "--duration", "1"}, tmp.path(),
                emptyBin.path());
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_NE(r.err.find("Error during create dvd.\nError code: 5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Zembrik: genisoimage is not installed"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(disc));
    EXPECT_TRUE(Empty(tmp.path()));
}

} // namespace
