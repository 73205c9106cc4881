// The sample host's MPEG and DVD exports end to end: a DVD MPEG at the -o file, a DVD-Video disc
// image through --burn-to, failures that exit non-zero naming the result code, and no
// intermediate file left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

TEST(ExportDvdHost, DvdTypeBurnsADiscImageThroughThePseudoDrive) {
    TempFolder dir, tmp;
    const std::string disc = dir.file("disc.iso");
    ProgramResult r =
        RunHost({"--type", "dvd", "--burn-to", disc, "--size", "176x144", "--duration", "1"}, tmp.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    ProgramResult list = RunProgram({"xorriso", "-indev", disc, "-ls", "/VIDEO_TS"});
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_NE(list.out.find("'VTS_01_1.VOB'"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("'VIDEO_TS.IFO'"), std::string::npos) << list.out;
    EXPECT_TRUE(Empty(tmp.path()));
}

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
}

} // namespace
