// AVI files written by the sample host, judged by ffprobe and ffmpeg (the MPEG and DVD types,
// whose intermediate file is an AVI, are judged by what they make: export_dvd_host_test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";

TEST(ExportAviHost, MpegFourVideoAndMp3SoundAtTheRequestedSize) {
    struct Case {
        const char* type;
        bool withAudio;
        std::vector<std::string> extra;
    } cases[] = {
        {"avi", true, {}},
        {"avi", false, {}},
        {"avi", true, {"--video-codec", "xvid mpeg-4 codec", "--audio-codec", "mpeg layer-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.withAudio ? " with sound" : " without sound"));
        TempFolder dir;
        const std::string out = dir.file("x.avi");
        std::vector<std::string> args = {kHost,    "--type",  c.type,       "-o", out,
                                         "--size", "176x144", "--duration", "2"};
        if (!c.withAudio) args.push_back("--no-audio");
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ProgramResult r = RunProgram(args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;

        auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=codec_name,width,height,nb_read_frames,r_frame_rate", out});
        EXPECT_EQ(video["codec_name"], "mpeg4");
        EXPECT_EQ(video["width"], "176");
        EXPECT_EQ(video["height"], "144");
        EXPECT_EQ(video["r_frame_rate"], "25/1");
        EXPECT_EQ(video["nb_read_frames"], "50");
        auto audio = Probe({"-v", "error", "-select_streams", "a", "-show_entries",
                            "stream=codec_name,sample_rate,channels,duration", out});
        EXPECT_EQ(audio["codec_name"], c.withAudio ? "mp3" : "");
        if (c.withAudio) {
            EXPECT_EQ(audio["sample_rate"], "44100");
            EXPECT_EQ(audio["channels"], "2");
            EXPECT_NEAR(std::stod(audio["duration"]), 2.0, 0.1);
        }
        ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
        EXPECT_EQ(decode.exitStatus, 0);
        EXPECT_EQ(decode.err, "");
    }
}

TEST(ExportAviHost, ACompressorNotInstalledFailsTheExport) {
    for (const char* option : {"--video-codec", "--audio-codec"}) {
        TempFolder dir;
        ProgramResult r = RunProgram(
            {kHost, "--type", "avi", "-o", dir.file("x.avi"), "--duration", "1", option, "No Such Codec"});
        EXPECT_NE(r.exitStatus, 0) << option;
    }
}

TEST(ExportAviHost, AFileThatCannotBeCreatedFailsTheExport) {
    TempFolder dir;
    ProgramResult r =
        RunProgram({kHost, "--type", "avi", "-o", dir.file("no-such-folder/x.avi"), "--duration", "1"});
    EXPECT_NE(r.exitStatus, 0);
    // The host finds out first, when it makes the file the export is written to, and names the folder.
    EXPECT_NE(r.err.find("cannot create a file in the folder '" + dir.file("no-such-folder") + "'"),
              std::string::npos)
        << r.err;
}

} // namespace
