// The sample host from the outside: the main command, its inputs and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {
// Drives the sample host through its command line and checks exit status, output text and the FLV
// it writes. Export runs the host, while Probe, Duration, CountFrames and ExpectDecodesCleanly
// question the result through ffprobe and ffmpeg. Successful runs cover the built-in source, input
// files and silent video; the rest cover arguments and inputs that the host must refuse with a
// message. Input files are generated by ffmpeg during the test, before the host runs.
const std::string kHost = std::string(ORVANTIS_BUILD_DIR) + "/orvantis-export";

ProgramResult Export(std::vector<std::string> args) {
    // args is a copy, so putting the program's path in front leaves a caller's const case table
    // unchanged.
    args.insert(args.begin(), kHost);
    return RunProgram(args);
}

// ffprobe's answer for one stream entry, e.g. Probe(f, "v:0", "codec_name,width").
std::string Probe(const std::string& file, const std::string& stream, const std::string& entries) {
    // noprint_wrappers drops the [STREAM] lines and keeps one key=value line per entry, so callers
    // compare the whole text. ffprobe prints entries in its own order, whatever order they were
    // asked for. A file without such a stream gives an empty string, which the test without sound
    // relies on.
    ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                  "stream=" + entries, "-of", "default=noprint_wrappers=1", file});
    return r.out;
}

double Duration(const std::string& file) {
    // nk=1 drops the key too and leaves a bare number. atof turns text that is no number into 0,
    // so a file that can't be probed fails the caller's comparison instead of throwing.
    ProgramResult r = RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file});
    return std::atof(r.out.c_str());
}

long CountFrames(const std::string& file) {
    // -count_frames makes ffprobe decode the stream and count what comes out, so the result does
    // not depend on a frame count stored in the file. Empty output becomes 0.
    ProgramResult r =
        RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames", "-of", "default=nw=1:nk=1", file});
    return std::atol(r.out.c_str());
}

void ExpectDecodesCleanly(const std::string& file) {
    ProgramResult r = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // ffmpeg may complain about broken data and still exit with 0; only silence at the error level
    // shows that every packet decoded.
    EXPECT_EQ(r.err, "");
}
} // namespace

TEST(ExportHost, BuiltInSourceGivesAnFlvWithVideoAndTone) {
    TempFolder dir;
    std::string out = dir.file("demo.flv");
    ProgramResult r =
        Export({"--type", "flv", "-o", out, "--size", "176x144", "--fps", "15", "--duration", "2"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // Both sides are multiples of 16 (11 x 16 and 9 x 16), so the size comes back unpadded.
    EXPECT_EQ(Probe(out, "v:0", "codec_name,width,height"), "codec_name=flv1\nwidth=176\nheight=144\n");
    EXPECT_EQ(Probe(out, "a:0", "codec_name,sample_rate,channels"),
              "codec_name=mp3\nsample_rate=44100\nchannels=2\n");
    // 15 fps x 2 s = 30.
    EXPECT_EQ(CountFrames(out), 30);
    EXPECT_NEAR(Duration(out), 2.0, 0.1);
    ExpectDecodesCleanly(out);
}

TEST(ExportHost, Y4mAndWavInputs) {
    TempFolder dir;
    std::string y4m = dir.file("in.y4m"), wav = dir.file("in.wav"), out = dir.file("files.flv");
    // The inputs must exist before the host runs, so a failure to make one stops the test here and
    // isn't mistaken for a failure of the host.
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                          "testsrc=size=160x120:rate=10:duration=2", "-pix_fmt", "yuv420p", y4m})
                  .exitStatus,
              0);
    ASSERT_EQ(
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:a", "pcm_s16le", wav})
            .exitStatus,
        0);
    // Neither type, size nor rate is given: the type falls back to FLV, and the picture size and
    // rate come from the Y4M file, hence 10 fps x 2 s = 20 frames below.
    ProgramResult r = Export({"-o", out, "--video", y4m, "--audio", wav});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // Pictures are coded at their size padded to whole macroblocks: 160x120 travels as 160x128.
    EXPECT_EQ(Probe(out, "v:0", "codec_name,width,height"), "codec_name=flv1\nwidth=160\nheight=128\n");
    EXPECT_EQ(Probe(out, "a:0", "codec_name,sample_rate"), "codec_name=mp3\nsample_rate=44100\n");
    EXPECT_EQ(CountFrames(out), 20);
    EXPECT_NEAR(Duration(out), 2.0, 0.15);
    ExpectDecodesCleanly(out);
}

TEST(ExportHost, WithoutSoundHasOnlyVideo) {
    TempFolder dir;
    std::string out = dir.file("silent.flv");
    ProgramResult r = Export({"-o", out, "--no-audio", "--duration", "1"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(Probe(out, "a", "codec_name"), "");
    // One second at the default 25 fps.
    EXPECT_EQ(CountFrames(out), 25);
}

TEST(ExportHost, BadUseExitsNonZeroWithAMessage) {
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--type", "flv"}, "no output file"},
        {{"-o", dir.file("x.flv"), "--type", "mov"}, "unknown export type 'mov'"},
        {{"-o", dir.file("x.flv"), "--size", "abc"}, "bad --size"},
        {{"-o", dir.file("x.flv"), "--fps", "0"}, "bad --fps"},
        {{"-o", dir.file("x.flv"), "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-o", dir.file("x.flv"), "--video", dir.file("missing.y4m")}, "cannot open video file"},
        {{"-o", dir.file("x.flv"), "--audio", dir.file("missing.wav")}, "cannot open audio file"},
        {{"-o", dir.file("no/such/folder/x.flv"), "--duration", "1"},
         "cannot create a file in the folder '" + dir.file("no/such/folder") + "'"},
    };
    // Only a part of each message is matched, and any non-zero status will do, because the table
    // mixes bad options with files and folders that can't be opened; ExportHostUsage pins down the
    // exact text and status of usage errors.
    for (const Case& c : cases) {
        ProgramResult r = Export(c.args);
        EXPECT_NE(r.exitStatus, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A usage error is the one line and the pointer to --help on standard error, with the usage
// exit code; --help alone prints the help on standard output.
struct UsageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    int exitStatus;
    // The start of standard output; when empty, nothing at all may be printed there.
    std::string out;
    std::string err;
};
class ExportHostUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(ExportHostUsage, SaysWhatIsWrongInOneLine) {
    const UsageCase& c = GetParam();
    ProgramResult r = Export(c.args);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    // Compared whole, so a second line or a missing newline fails.
    EXPECT_EQ(r.err, c.err);
    // rfind with position 0 can match only at the very start, which makes it a prefix test: the
    // help goes on after its usage line, and that remainder is left free.
    if (c.out.empty())
        EXPECT_EQ(r.out, "");
    else
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
}

const UsageCase kUsage[] = {
    {"UnknownOption",
     {"-o", "x.flv", "--foo"},
     2,
     "",
     "orvantis-export: unknown option '--foo'; see --help\n"},
    {"NoOutput", {"--type", "flv"}, 2, "", "orvantis-export: no output file: give -o FILE; see --help\n"},
    {"BadType",
     {"-o", "x.flv", "--type", "mov"},
     2,
     "",
     "orvantis-export: unknown export type 'mov'; see --help\n"},
    {"Help", {"--help"}, 0, "usage: orvantis-export -o FILE [options]\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, ExportHostUsage, testing::ValuesIn(kUsage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportHost, WavOfAnotherFormatIsNamed) {
    TempFolder dir;
    std::string wav = dir.file("mono.wav");
    // The sample format is right, but both the channel count and the rate are wrong, so the
    // message has to list two differences and not stop at the first.
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=sample_rate=22050:duration=1",
                          "-ac", "1", "-c:a", "pcm_s16le", wav})
                  .exitStatus,
              0);
    ProgramResult r = Export({"-o", dir.file("x.flv"), "--audio", wav});
    EXPECT_NE(r.exitStatus, 0);
    EXPECT_NE(r.err.find("16-bit PCM, 1 channel(s) at 22050 Hz (1 channel, not 2, 22050 Hz, not 44100)"),
              std::string::npos)
        << r.err;
}
