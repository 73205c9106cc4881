// The sample host on video it must not export as it stands: damaged Y4M files, files and
// durations with no frame, samples of more than 8 bits, rates too slow to export; and the sound
// that goes with a file's video.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"
#include "support/y4m_fixture.h"

namespace {

// Written to the output path before each damaged run and compared byte for byte afterwards, so a
// host that truncates, removes or partly overwrites the old file before the new one is complete is
// caught.
const std::string kPrevious = "the previous export, which a failed one must leave alone";

// --- Damaged video: the export fails, with or without a second stream --------------------

struct DamageCase {
    Y4mDamage damage;
    std::string type;
    bool withAudio;
    // Searched for as a substring, so it can leave out the file name and, where it isn't fixed,
    // the frame number.
    std::string message; // what the error names
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside DamageCase;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << DamageName(c.damage) << " " << c.type << (c.withAudio ? " with sound" : " without sound");
}

// GoogleTest takes only letters, digits and underscores here, and no name twice. The ending is
// what keeps the two flv cases of one damage apart, and likewise the two gif cases.
std::string Name(const testing::TestParamInfo<DamageCase>& info) {
    return DamageName(info.param.damage) + "_" + info.param.type +
           (info.param.withAudio ? "_WithSound" : "_Silent");
}

class DamagedVideo : public testing::TestWithParam<DamageCase> {};

// Puts an old export at the output path, runs the host on a damaged file and then checks three
// things: the exit status, the wording of the error, and that the folder holds just what it held
// before the run.
TEST_P(DamagedVideo, FailsNamingTheFileAndLeavesThePreviousOutput) {
    const DamageCase& c = GetParam();
    TempFolder dir;
    const std::string y4m = dir.file("in.y4m"), out = dir.file("out." + c.type);
    WriteBytes(y4m, Y4mBytes({}, c.damage));
    WriteBytes(out, kPrevious);
    std::vector<std::string> args = {"--type", c.type, "-o", out, "--video", y4m};
    if (c.withAudio) {
        // A second stream that outlasts the video.
        const std::string wav = dir.file("in.wav");
        // An assertion that ends the test: without the WAV file the host would fail for a reason
        // that has nothing to do with the damaged video.
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                              "sine=sample_rate=44100:duration=2", "-ac", "2", "-c:a", "pcm_s16le", wav})
                      .exitStatus,
                  0);
        args.insert(args.end(), {"--audio", wav});
    }
    const ProgramResult r = RunHost(args);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    // The closing quote and "frame " pin down that the error names this very file and a place in
    // it. The number itself is checked only through c.message, as in "frame 4: damaged ...".
    EXPECT_NE(r.err.find("'" + y4m + "', frame "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(out), kPrevious);
    std::vector<std::string> expected = {"in.y4m", "out." + c.type};
    // The lists are compared in order, so the expected one is kept alphabetical: in.wav goes
    // before in.y4m, and out.flv comes last.
    if (c.withAudio) expected.insert(expected.begin(), "in.wav");
    EXPECT_EQ(NamesIn(dir.path()), expected) << "no temporary file stays behind";
}

// Gives 18 cases: three kinds of damage, each with four silent types and two with sound. A new
// Y4mDamage value is tested only once it has a row with its message here.
std::vector<DamageCase> DamageCases() {
    std::vector<DamageCase> cases;
    const std::pair<Y4mDamage, std::string> damages[] = {
        {Y4mDamage::LastFrameCut, "truncated YUV4MPEG2 frame"},
        {Y4mDamage::GarbageFrameHeader, "frame 4: damaged YUV4MPEG2 frame header"},
        {Y4mDamage::NarrowerFrames, "frame 2: damaged YUV4MPEG2 frame header"},
    };
    for (const auto& [damage, message] : damages) {
        for (const char* type : {"flv", "swf", "gif", "avi"})
            cases.push_back({damage, type, false, message});
        cases.push_back({damage, "flv", true, message});
        cases.push_back({damage, "gif", true, message});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Y4m, DamagedVideo, testing::ValuesIn(DamageCases()), Name);

// --- Nothing to export: a clear message and no file ---------------------------------------

struct RefusalCase {
    // Becomes the GoogleTest name as it stands, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    Y4mSpec spec; // used when useFile
    bool useFile;
    // Like spec, it matters only when useFile is set; the pattern cases pass None.
    Y4mDamage damage;
    // Host arguments added after the common ones, such as the duration that is too short.
    std::vector<std::string> extra;
    // May hold the marker $IN where the input's path belongs, because the path is known only once
    // the test has made its folder.
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedInput : public testing::TestWithParam<RefusalCase> {};

// Runs one bad input through four output types, each in a new folder. The checks don't end the
// test, so a type that fails doesn't hide the ones after it, and the trace tells which type it
// was.
TEST_P(RefusedInput, FailsWithAMessageAndWritesNothing) {
    const RefusalCase& c = GetParam();
    for (const char* type : {"flv", "swf", "gif", "avi"}) {
        SCOPED_TRACE(type);
        TempFolder dir;
        const std::string y4m = dir.file("in.y4m"), out = dir.file(std::string("out.") + type);
        std::vector<std::string> args = {"--type", type, "-o", out};
        if (c.useFile) {
            WriteBytes(y4m, Y4mBytes(c.spec, c.damage));
            args.insert(args.end(), {"--video", y4m});
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramResult r = RunHost(args);
        EXPECT_EQ(r.exitStatus, 1) << r.err;
        std::string message = c.message;
        // Replaces the first marker only; 3 is the length of "$IN". So "'$IN' holds no frame"
        // becomes the quoted path of in.y4m followed by the same words, and a message without the
        // marker is searched for unchanged.
        if (size_t at = message.find("$IN"); at != std::string::npos) message.replace(at, 3, y4m);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // No earlier output is laid down here, so even an empty output file would show up: only
        // the input may be left, or nothing at all for the pattern.
        EXPECT_EQ(NamesIn(dir.path()),
                  c.useFile ? std::vector<std::string>{"in.y4m"} : std::vector<std::string>{});
    }
}

// Takes the tag without the C that opens the colour field of a YUV4MPEG2 header: "422" is expected
// back in the error as C422.
Y4mSpec Colour(const std::string& tag) {
    Y4mSpec spec;
    spec.colour = tag;
    return spec;
}

// The rate is frames over seconds, so a frame lasts the second number divided by the first:
// "1:7200" makes a frame of 7200 s, two hours, and "1:2147483647" one of about 68 years.
// "4294967296:1" is 2^32, one more than 32 bits can hold.
Y4mSpec Rate(const std::string& rate) {
    Y4mSpec spec;
    spec.rate = rate;
    spec.frames = 2;
    return spec;
}

// The first case has no file: 0.01 s at 25 fps is a quarter of a frame, which gives none. The
// other cases are files whose header is well formed but describes video the host won't take, or
// that has no frame after it.
INSTANTIATE_TEST_SUITE_P(
    Host, RefusedInput,
    testing::Values(
        RefusalCase{"DurationShorterThanAFrame",
                    {},
                    false,
                    Y4mDamage::None,
                    {"--duration", "0.01"},
                    "--duration 0.01 gives no frame at 25 fps (a frame lasts 0.04 s)"},
        RefusalCase{"Y4mHeaderWithoutFrames", {}, true, Y4mDamage::HeaderOnly, {}, "'$IN' holds no frame"},
        RefusalCase{"TenBitSamples",
                    Colour("420p10"),
                    true,
                    Y4mDamage::None,
                    {},
                    "'$IN' has colour format C420p10 (10 bits per sample); only 8-bit 4:2:0 is read"},
        RefusalCase{"TwelveBitFourFourFour",
                    Colour("444p12"),
                    true,
                    Y4mDamage::None,
                    {},
                    "has colour format C444p12 (12 bits per sample)"},
        RefusalCase{"SixteenBitGrey",
                    Colour("mono16"),
                    true,
                    Y4mDamage::None,
                    {},
                    "has colour format Cmono16 (16 bits per sample)"},
        RefusalCase{"FourTwoTwo",
                    Colour("422"),
                    true,
                    Y4mDamage::None,
                    {},
                    "has colour format C422; only 4:2:0 is read"},
        RefusalCase{"FrameOfSixtyYears",
                    Rate("1:2147483647"),
                    true,
                    Y4mDamage::None,
                    {},
                    "'$IN' has frame rate F1:2147483647, a frame of more than an hour"},
        RefusalCase{
            "FrameOfTwoHours", Rate("1:7200"), true, Y4mDamage::None, {}, "a frame of more than an hour"},
        RefusalCase{"RateBeyondThirtyTwoBits",
                    Rate("4294967296:1"),
                    true,
                    Y4mDamage::None,
                    {},
                    "has no usable frame rate"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// --- Rates at the limits are exported whole, with times that do not overflow ------------

TEST(HostY4mRates, ExtremeFractionsGiveEveryFrameAtItsTime) {
    // Checks both the frame count and the time of the last frame, since a time calculation that
    // overflowed could still leave the right number of frames in the file.
    struct Case {
        std::string rate;
        int frames;
        double seconds; // of the whole video as the FLV holds it (its rate is whole frames a second)
    } cases[] = {
        // 10^7 units x 600 frames x (2^31 - 1) is far beyond 64 bits.
        {"2147483647:2147483647", 600, 600.0},
        {"1:3600", 3, 3.0}, // the slowest rate taken, a frame an hour, travels as 1 fps
        {"30000:1001", 30, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        TempFolder dir;
        Y4mSpec spec;
        spec.frames = c.frames;
        spec.rate = c.rate;
        const std::string y4m = dir.file("in.y4m"), out = dir.file("out.flv");
        WriteBytes(y4m, Y4mBytes(spec));
        const ProgramResult r = RunHost({"-o", out, "--video", y4m});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        auto probe = Probe({"-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames:format=duration", out});
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(c.frames));
        // The FLV's last tag starts one frame before the end.
        const double lastStart = c.seconds * (c.frames - 1) / c.frames;
        // For 600 frames in 600 s the last one starts at 599 s, with 1.25 s of tolerance; for 30
        // frames in 1 s it starts at about 0.967 s, with 0.052 s. The part that grows with the
        // length allows for rounding that adds up over many frames.
        EXPECT_NEAR(std::stod(probe["duration"]), lastStart, 0.002 * c.seconds + 0.05);
    }
}

// --- Sound: the built-in tone only under the built-in pattern ----------------------------

TEST(HostSound, AFilesVideoHasSoundOnlyFromAudio) {
    // In the table sound is expected when an audio file is given or when the video is the pattern;
    // a video file alone must stay silent, whatever the type.
    struct Case {
        std::string type;
        bool videoFile, audioFile;
        bool expectSound;
    } cases[] = {
        {"flv", true, false, false}, {"swf", true, false, false}, {"avi", true, false, false},
        {"flv", true, true, true},   {"flv", false, false, true}, {"avi", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + (c.videoFile ? " --video" : " pattern") + (c.audioFile ? " --audio" : ""));
        TempFolder dir;
        const std::string out = dir.file("out." + c.type);
        std::vector<std::string> args = {"--type", c.type, "-o", out, "--duration", "1", "--size", "64x48"};
        if (c.videoFile) {
            WriteBytes(dir.file("in.y4m"), Y4mBytes({}));
            args.insert(args.end(), {"--video", dir.file("in.y4m")});
        }
        if (c.audioFile) {
            // Shorter than the duration of 1 s asked for below, which must not keep the sound
            // stream out of the export.
            ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                  "sine=sample_rate=44100:duration=0.4", "-ac", "2", "-c:a", "pcm_s16le",
                                  dir.file("in.wav")})
                          .exitStatus,
                      0);
            args.insert(args.end(), {"--audio", dir.file("in.wav")});
        }
        const ProgramResult r = RunHost(args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        // Only audio streams are selected, so a silent export has no codec name to report and the
        // lookup is expected to give an empty string.
        auto probe = Probe({"-select_streams", "a", "-show_entries", "stream=codec_name", out});
        EXPECT_EQ(probe["codec_name"], c.expectSound ? "mp3" : "");
    }
}

} // namespace
