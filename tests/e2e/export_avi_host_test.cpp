// AVI files written by the sample host, judged by ffprobe and ffmpeg (the MPEG and DVD types,
// whose intermediate file is an AVI, are judged by what they make: export_dvd_host_test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {
// Runs the sample host as a separate program and judges it by what it leaves behind: exit status,
// standard error, the AVI and the log. In the successful exports ffprobe reads the stream
// properties and ffmpeg then decodes the whole file, so both the headers and the coded data are
// checked. The failing exports are judged by status and message text. Each run writes into its own
// temporary folder, so no case can see the output of another.
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";

TEST(ExportAviHost, MpegFourVideoAndMp3SoundAtTheRequestedSize) {
    struct Case {
        const char* type;
        bool withAudio;
        // Appended after the common arguments. The third case spells the codec names in lower
        // case, while the installed ones are 'XviD MPEG-4 Codec' and 'MPEG Layer-3', so it passes
        // only if the lookup ignores case.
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
        // No --fps is given, so the host's default of 25 applies: 2 s x 25 = 50 pictures.
        EXPECT_EQ(video["nb_read_frames"], "50");
        auto audio = Probe({"-v", "error", "-select_streams", "a", "-show_entries",
                            "stream=codec_name,sample_rate,channels,duration", out});
        // Without sound the probe finds no audio stream, and a key that was never filled reads as
        // the empty string.
        EXPECT_EQ(audio["codec_name"], c.withAudio ? "mp3" : "");
        if (c.withAudio) {
            EXPECT_EQ(audio["sample_rate"], "44100");
            EXPECT_EQ(audio["channels"], "2");
            // MP3 is coded in frames of 1152 samples, about 26 ms at 44100 Hz, so the sound can't
            // end exactly at 2 s; the tolerance is a little under four frames.
            EXPECT_NEAR(std::stod(audio["duration"]), 2.0, 0.1);
        }
        ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
        EXPECT_EQ(decode.exitStatus, 0);
        // ffmpeg can report damaged data and still exit with 0, so its error output has to be
        // empty as well.
        EXPECT_EQ(decode.err, "");
    }
}

// The host's message names the compressor asked for and the installed ones, with or without a
// log of its own (where the library's entries then go).
TEST(ExportAviHost, ACompressorNotInstalledIsNamedWithTheInstalledOnes) {
    const struct {
        const char* option;
        const char* message;
    } cases[] = {
        {"--video-codec",
         "0x8000FFFF (E_UNEXPECTED): Could not create video compressor! No video compressor is "
         "named 'No Such Codec'; the installed video compressor is 'XviD MPEG-4 Codec'\n"},
        {"--audio-codec",
         "0x8000FFFF (E_UNEXPECTED): Could not create audio compressor! No audio compressor is "
         "named 'No Such Codec'; the installed audio compressor is 'MPEG Layer-3'\n"},
    };
    for (const auto& c : cases) {
        // The message on standard error must be the same in both rounds: a log file adds a record
        // and takes nothing away from what the user sees.
        for (bool withLog : {false, true}) {
            SCOPED_TRACE(std::string(c.option) + (withLog ? " with --log" : ""));
            TempFolder dir;
            std::vector<std::string> args = {kHost, "--type",          "avi",
                                             "-o",  dir.file("x.avi"), "--duration",
                                             "1",   c.option,          "No Such Codec"};
            if (withLog) args.insert(args.end(), {"--log", dir.file("log.txt")});
            ProgramResult r = RunProgram(args);
            // Exactly 1, the status of an export that failed, as distinct from the 2 that
            // export_host_test expects for a usage error.
            EXPECT_EQ(r.exitStatus, 1);
            EXPECT_NE(r.err.find("orvantis-export: the library could not build the export to '" +
                                 dir.file("x.avi") + "': " + c.message),
                      std::string::npos)
                << r.err;
            if (withLog) {
                EXPECT_NE(ReadWholeFile(dir.file("log.txt")).find("No Such Codec"), std::string::npos);
            }
        }
    }
}

TEST(ExportAviHost, AFileThatCannotBeCreatedFailsTheExport) {
    TempFolder dir;
    // TempFolder makes only its own folder, so the subfolder in the -o path does not exist when
    // the host starts.
    ProgramResult r =
        RunProgram({kHost, "--type", "avi", "-o", dir.file("no-such-folder/x.avi"), "--duration", "1"});
    EXPECT_NE(r.exitStatus, 0);
    // The host finds out first, when it makes the file the export is written to, and names the folder.
    EXPECT_NE(r.err.find("cannot create a file in the folder '" + dir.file("no-such-folder") + "'"),
              std::string::npos)
        << r.err;
}

} // namespace
