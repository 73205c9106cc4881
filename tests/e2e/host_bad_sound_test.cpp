// The sample host with sound it must not export as it stands (a WAV cut short, with no samples,
// in another format): the export fails, names the file and what is wrong, and leaves the previous
// output. Sound longer than the video ends where the video ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"
#include "support/wav_fixture.h"
#include "support/y4m_fixture.h"

namespace {

const std::string kPrevious = "the previous export, which a failed one must leave alone";

struct SoundCase {
    std::string fault, type;
    WavSpec wav;
    std::string message;
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.fault << " " << c.type;
}

class BadSound : public testing::TestWithParam<SoundCase> {};

TEST_P(BadSound, FailsNamingTheFileAndLeavesThePreviousOutput) {
    const SoundCase& c = GetParam();
    TempFolder dir;
    const std::string y4m = dir.file("in.y4m"), wav = dir.file("in.wav"), out = dir.file("out." + c.type);
    WriteBytes(y4m, Y4mBytes({}));
    WriteBytes(wav, WavBytes(c.wav));
    WriteBytes(out, kPrevious);
    const ProgramResult r = RunHost({"--type", c.type, "-o", out, "--video", y4m, "--audio", wav});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.err.find("'" + wav + "' "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(out), kPrevious);
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"in.wav", "in.y4m", "out." + c.type}))
        << "no temporary file stays behind";
}

std::vector<SoundCase> SoundCases() {
    WavSpec cut, empty, mono, floating, rate;
    cut.claimedBytes = 10 * 44100 * 4;
    empty.frames = 0;
    mono.channels = 1;
    floating.formatTag = 3, floating.bits = 32;
    rate.rate = 48000;
    const std::pair<std::string, std::pair<WavSpec, std::string>> faults[] = {
        {"CutShort",
         {cut, "is cut short: its data chunk claims 1764000 bytes of sound, the file holds 176400"}},
        {"NoSamples", {empty, "holds no sound"}},
        {"Mono", {mono, "(1 channel, not 2)"}},
        {"Float", {floating, "(IEEE float, not PCM"}},
        {"Rate48000", {rate, "(48000 Hz, not 44100)"}},
    };
    std::vector<SoundCase> cases;
    for (const auto& [name, fault] : faults)
        for (const char* type : {"flv", "swf", "gif", "avi", "mpeg"})
            cases.push_back({name, type, fault.first, fault.second});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Host, BadSound, testing::ValuesIn(SoundCases()),
                         [](const testing::TestParamInfo<SoundCase>& info) {
                             return info.param.fault + "_" + info.param.type;
                         });

// The export lasts as long as its video: a sound of a minute on a video of 0.4 s stops there,
// and a sound far shorter than the video is kept and leaves the rest silent.
TEST(HostSoundLength, LongSoundEndsWithTheVideoAndShortSoundIsKept) {
    struct Case {
        std::string type;
        uint32_t soundFrames;
    } cases[] = {{"flv", 60 * 44100}, {"avi", 60 * 44100}, {"swf", 60 * 44100}, {"flv", 4410}, {"avi", 4410}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.soundFrames));
        TempFolder dir;
        const std::string y4m = dir.file("in.y4m"), wav = dir.file("in.wav"), out = dir.file("out." + c.type);
        WriteBytes(y4m, Y4mBytes({})); // 10 frames at 25 fps: 0.4 s
        WavSpec spec;
        spec.frames = c.soundFrames;
        WriteBytes(wav, WavBytes(spec));
        const ProgramResult r = RunHost({"--type", c.type, "-o", out, "--video", y4m, "--audio", wav});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(Probe({"-select_streams", "a", "-show_entries", "stream=codec_name", out})["codec_name"],
                  "mp3");
        if (c.type != "swf") {
            const double seconds =
                std::atof(Probe({"-show_entries", "format=duration", out})["duration"].c_str());
            EXPECT_GT(seconds, 0.35);
            EXPECT_LT(seconds, 0.6) << "the sound ends with the video";
        }
        // The sound read is the video's 0.4 s at most: packets of 1152 samples cover it.
        const std::string packets = Probe({"-select_streams", "a", "-count_packets", "-show_entries",
                                           "stream=nb_read_packets", out})["nb_read_packets"];
        EXPECT_LE(std::atol(packets.c_str()), long(0.4 * 44100 / 1152) + 3);
    }
}

} // namespace
