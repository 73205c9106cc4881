// WMV files written by the sample host with the shipped profiles, judged by ffprobe and ffmpeg:
// ASF with Windows Media video at the record's size and Windows Media Audio (silence without
// sound), and a picture close to its source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/wmv_folders.h"

namespace {
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";

// The user's folder is private to the test; the all-users folder is the build tree's.
struct HostFolders {
    HostFolders() { setenv("ORVANTIS_COMMON_APPDATA", ShippedCommonData().c_str(), 1); }
    ScopedWmvFolders scoped; // restores both variables afterwards
};

TEST(ExportWmvHost, WindowsMediaAtTheRecordsSizeWithSoundOrSilence) {
    for (bool withAudio : {true, false}) {
        SCOPED_TRACE(withAudio ? "with sound" : "without sound");
        HostFolders folders;
        TempFolder dir;
        const std::string out = dir.file("clip.wmv");
        std::vector<std::string> args = {kHost,    "--type",  "wmv",        "-o", out,
                                         "--size", "176x144", "--duration", "3"};
        if (!withAudio) args.push_back("--no-audio");
        ProgramResult r = RunProgram(args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;

        auto format = Probe({"-v", "error", "-show_entries", "format=format_name", out});
        EXPECT_EQ(format["format_name"], "asf");
        auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=codec_name,width,height,nb_read_frames", out});
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], "176");
        EXPECT_EQ(video["height"], "144");
        EXPECT_EQ(video["nb_read_frames"], "75");
        auto audio = Probe({"-v", "error", "-select_streams", "a", "-show_entries",
                            "stream=codec_name,sample_rate,channels", out});
        EXPECT_EQ(audio["codec_name"], "wmav2");
        EXPECT_EQ(audio["sample_rate"], "44100");
        EXPECT_EQ(audio["channels"], "2");

        ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
        EXPECT_EQ(decode.exitStatus, 0);
        EXPECT_EQ(decode.err, "");
        // The sound lasts as long as the video; without the host's it is silence.
        ProgramResult pcm =
            RunProgram({"ffmpeg", "-v", "error", "-i", out, "-map", "0:a", "-f", "s16le", "-"});
        ASSERT_EQ(pcm.exitStatus, 0);
        EXPECT_NEAR(double(pcm.out.size()) / (44100 * 4), 3.0, 0.1);
        if (!withAudio) {
            int loudest = 0;
            for (size_t i = 0; i + 1 < pcm.out.size(); i += 2)
                loudest = std::max(
                    loudest, std::abs(int(int16_t(uint8_t(pcm.out[i]) | uint8_t(pcm.out[i + 1]) << 8))));
            EXPECT_LE(loudest, 2);
        }
    }
}

// The shipped 640x480 profile keeps the picture close to its source.
TEST(ExportWmvHost, PictureCloseToItsSourceAtThe640x480Profile) {
    HostFolders folders;
    TempFolder dir;
    const std::string source = dir.file("src.y4m"), out = dir.file("x.wmv");
    ProgramResult made =
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-t", "2",
                    "-pix_fmt", "yuv420p", source});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    ProgramResult r = RunProgram({kHost, "--type", "wmv", "--video", source, "--no-audio", "--profile",
                                  "wmv-640x480-2000k.prx", "-o", out});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    ProgramResult psnr =
        RunProgram({"ffmpeg", "-i", out, "-i", source, "-lavfi",
                    "[0:v]setpts=PTS-STARTPTS[a];[1:v]setpts=PTS-STARTPTS[b];[a][b]psnr", "-f", "null", "-"});
    ASSERT_EQ(psnr.exitStatus, 0) << psnr.err;
    const size_t at = psnr.err.find("average:");
    ASSERT_NE(at, std::string::npos) << psnr.err;
    EXPECT_GE(std::stod(psnr.err.substr(at + 8)), 30.0);
}

TEST(ExportWmvHost, AProfileThatIsNowhereFailsTheExport) {
    HostFolders folders;
    TempFolder dir;
    ProgramResult r = RunProgram(
        {kHost, "--type", "wmv", "--profile", "no-such.prx", "-o", dir.file("x.wmv"), "--duration", "1"});
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_NE(r.err.find("E_UNEXPECTED"), std::string::npos) << r.err;
}

TEST(ExportWmvHost, AFileThatCannotBeCreatedFailsTheExport) {
    HostFolders folders;
    TempFolder dir;
    ProgramResult r =
        RunProgram({kHost, "--type", "wmv", "-o", dir.file("no-such-folder/x.wmv"), "--duration", "1"});
    EXPECT_NE(r.exitStatus, 0);
    // The host finds out first, when it makes the file the export is written to, and names the folder.
    EXPECT_NE(r.err.find("cannot create a file in the folder '" + dir.file("no-such-folder") + "'"),
              std::string::npos)
        << r.err;
}

} // namespace
