// The sample host's output: never one of its inputs, and the previous file replaced only by a
// finished export.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"
#include "support/y4m_fixture.h"

namespace {

// Used for the clash cases only; the tests of a finished export further down name their own,
// shorter list.
const char* const kTypes[] = {"flv", "swf", "gif", "avi", "mpeg", "dvd"};

struct ClashCase {
    // Picks the branch in the test that sets the output argument and the expected message, so a
    // name added to ClashCases needs a branch there too. It's also part of the GoogleTest name.
    std::string name;
    std::string type;
};

void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << c.name << " " << c.type;
}

// Inputs in a folder: in.y4m, in.wav, and the links the cases name the inputs by.
struct Inputs {
    // Must stay the first member: the paths below are initialised from it, and members are
    // initialised in the order of declaration.
    TempFolder dir;
    std::string video = dir.file("in.y4m"), audio = dir.file("in.wav"), videoBytes, audioBytes;
    // Uses EXPECT and not ASSERT, because a fatal assertion returns from its function with a void
    // value, which a constructor doesn't allow.
    Inputs() {
        videoBytes = Y4mBytes({});
        WriteBytes(video, videoBytes);
        EXPECT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                              "sine=sample_rate=44100:duration=0.4", "-ac", "2", "-c:a", "pcm_s16le", audio})
                      .exitStatus,
                  0);
        audioBytes = ReadWholeFile(audio);
        EXPECT_EQ(symlink(audio.c_str(), dir.file("sound-link.wav").c_str()), 0);
        // A hard link is a second name for the same file with no path leading back to the first,
        // so comparing path names, even resolved ones, can't find this clash; the identity of the
        // file has to be compared.
        EXPECT_EQ(link(video.c_str(), dir.file("video-hard.y4m").c_str()), 0);
    }
};

class OutputIsAnInput : public testing::TestWithParam<ClashCase> {};

// Each branch points the output or the log at a file already in use. The host must refuse the run,
// name the clash and leave both inputs byte for byte as they were.
TEST_P(OutputIsAnInput, IsRefusedAndTheInputsStayWhole) {
    const ClashCase& c = GetParam();
    Inputs in;
    // Taken after the links exist but before any branch adds a file, so it's the exact list
    // expected after the run.
    const std::vector<std::string> before = NamesIn(in.dir.path());
    std::vector<std::string> args = {"--type", c.type, "--video", in.video, "--audio", in.audio};
    std::string message;
    // A DVD job writes no -o file: its output is the disc image.
    const std::string o = c.type == "dvd" ? "--burn-to" : "-o";
    const std::string role = c.type == "dvd" ? "the disc image '" : "the output '";
    if (c.name == "OutputIsTheAudio") {
        args.insert(args.end(), {o, in.audio});
        message = role + in.audio + "' is the audio input '" + in.audio + "' (the same file)";
    } else if (c.name == "OutputLinksToTheAudio") {
        args.insert(args.end(), {o, in.dir.file("sound-link.wav")});
        message = "is the audio input '" + in.audio + "'";
    } else if (c.name == "OutputIsAHardLinkOfTheVideo") {
        args.insert(args.end(), {o, in.dir.file("video-hard.y4m")});
        message = "is the video input '" + in.video + "'";
    } else if (c.name == "LogIsTheVideo") {
        // Here the output is a new, harmless name and the log is the clash; a log opened before
        // the check would alter the video's bytes.
        args.insert(args.end(), {o, in.dir.file("out." + c.type), "--log", in.video});
        message = "the log file '" + in.video + "' is the video input";
    } else if (c.name == "OutputIsTheLog") {
        WriteBytes(in.dir.file("x.log"), "log so far\n");
        args.insert(args.end(), {o, in.dir.file("x.log"), "--log", in.dir.file("x.log")});
        message = "is the log file";
    }
    const ProgramResult r = RunHost(args);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(in.video), in.videoBytes);
    EXPECT_EQ(ReadWholeFile(in.audio), in.audioBytes);
    std::vector<std::string> after = NamesIn(in.dir.path());
    // Only the OutputIsTheLog branch creates x.log, after the first listing was taken; in the
    // other cases there's nothing to remove.
    std::erase(after, "x.log");
    EXPECT_EQ(after, before) << "nothing written beside the inputs";
}

// Five clashes with six types give 30 cases.
std::vector<ClashCase> ClashCases() {
    std::vector<ClashCase> cases;
    for (const char* name : {"OutputIsTheAudio", "OutputLinksToTheAudio", "OutputIsAHardLinkOfTheVideo",
                             "LogIsTheVideo", "OutputIsTheLog"})
        for (const char* type : kTypes)
            cases.push_back({name, type});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Host, OutputIsAnInput, testing::ValuesIn(ClashCases()),
                         [](const testing::TestParamInfo<ClashCase>& info) {
                             return info.param.name + "_" + info.param.type;
                         });

// A finished export replaces the previous file (through a link, the file it leads to) and
// leaves no temporary file; the file is whole for ffprobe.
class Reexport : public testing::TestWithParam<std::string> {};

// The link and the file it leads to are in separate folders, so a temporary file left beside
// either of them shows in one of the two listings at the end.
TEST_P(Reexport, ReplacesThePreviousFileWhole) {
    const std::string type = GetParam();
    TempFolder dir, elsewhere;
    const std::string real = elsewhere.file("real." + type), link = dir.file("out." + type);
    WriteBytes(real, "the previous export");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    const ProgramResult r = RunHost({"--type", type, "-o", link, "--size", "64x48", "--duration", "1"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("wrote " + link), std::string::npos) << r.err;
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file, even with
    // the link intact.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    // Probes the target and not the link, which proves that the new export went through to the
    // file behind it.
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", real});
    // One second of the pattern at 25 fps.
    EXPECT_EQ(probe["nb_read_frames"], "25");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out." + type});
    EXPECT_EQ(NamesIn(elsewhere.path()), std::vector<std::string>{"real." + type});
}

// MPEG and DVD turn their intermediate file into something else; the four files here are the
// writers' own.
INSTANTIATE_TEST_SUITE_P(Host, Reexport, testing::Values("flv", "swf", "gif", "avi"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
