// WMV files written by the sample host with the shipped profiles, judged by ffprobe and ffmpeg:
// ASF with Windows Media video at the record's size and Windows Media Audio (silence without
// sound), and a picture close to its source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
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

// Run directly, without scripts/export: the build tree's profiles are found beside its libraries.
TEST(ExportWmvHost, RunDirectlyItFindsTheBuildTreesProfiles) {
    ScopedWmvFolders folders;
    unsetenv("ORVANTIS_COMMON_APPDATA");
    TempFolder dir;
    ProgramResult r = RunProgram({kHost, "--type", "wmv", "-o", dir.file("x.wmv"), "--duration", "1"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(folders.UserProfiles() + "wmv-any-size.prx"), ShippedProfile("wmv-any-size.prx"));
    auto video = Probe(
        {"-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name", dir.file("x.wmv")});
    EXPECT_EQ(video["codec_name"], "wmv2");
}

// A chain that cannot be built: the host's message gives the library's reason, with the log of
// its own or without ({U}: the user's profile folder; {C}: the build tree's).
struct HostFailure {
    const char* name;
    std::vector<std::string> args;
    std::string userProfile; // a p.prx put into the user's folder, as UTF-16 text, when not empty
    std::string message;     // what follows "the library could not build the export to 'OUT': "
};

const HostFailure kHostFailures[] = {
    {"ProfileNowhere",
     {"--profile", "no-such.prx"},
     "",
     "0x8000FFFF (E_UNEXPECTED): the WMV profile 'no-such.prx' is in neither the user's profile folder '{U}' "
     "nor "
     "the all-users profile folder '{C}'\n"},
    {"ProfileOfMismatchedXml",
     {"--profile", "p.prx"},
     "<profile version=\"589824\">\r\n <streamconfig>\r\n </profile>\r\n",
     "0x80070057 (E_INVALIDARG): the WMV profile '{U}p.prx' is no profile that Windows Media can load: not "
     "well-formed XML at line 3, column 12: Opening and ending tag mismatch: streamconfig line 2 and "
     "profile\n"},
    {"OddWidth",
     {"--size", "175x144"},
     "",
     "0x80070057 (E_INVALIDARG): the WM ASF Writer cannot take the WMV profile '{U}wmv-any-size.prx' for a "
     "frame "
     "of 175x144 (the Windows Media Video encoder takes even frame widths only; a profile of a fixed size, "
     "such "
     "as wmv-320x240-300k.prx, takes frames of any size)\n"},
};

std::string Fill(std::string text, const ScopedWmvFolders& f) {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{U}", f.UserProfiles()},
          std::pair<std::string, std::string>{"{C}", ShippedCommonData() + "/Torvel/WMVConfig/"}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, 3, value);
    return text;
}

class ExportWmvHostFailures : public testing::TestWithParam<HostFailure> {};

TEST_P(ExportWmvHostFailures, TheMessageGivesTheLibrarysReason) {
    const HostFailure& c = GetParam();
    for (bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "with --log" : "without --log");
        HostFolders folders;
        if (!c.userProfile.empty()) folders.scoped.PutUser("p.prx", Utf16Le(c.userProfile));
        TempFolder dir;
        const std::string out = dir.file("x.wmv");
        std::vector<std::string> args = {kHost, "--type", "wmv", "-o", out, "--duration", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (withLog) args.insert(args.end(), {"--log", dir.file("log.txt")});
        ProgramResult r = RunProgram(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_NE(r.err.find("orvantis-export: the library could not build the export to '" + out +
                             "': " + Fill(c.message, folders.scoped)),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportWmvHostFailures, testing::ValuesIn(kHostFailures),
                         [](const testing::TestParamInfo<HostFailure>& info) {
                             return std::string(info.param.name);
                         });

// The encoder takes odd heights; a profile of a fixed size scales a frame of any size.
TEST(ExportWmvHost, OddHeightsAndFixedSizeProfilesTakeOddFrames) {
    const struct {
        const char* size;
        const char* profile;
        const char* width;
        const char* height;
    } cases[] = {{"176x143", "wmv-any-size.prx", "176", "143"},
                 {"175x143", "wmv-320x240-300k.prx", "320", "240"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        HostFolders folders;
        TempFolder dir;
        const std::string out = dir.file("x.wmv");
        ProgramResult r = RunProgram(
            {kHost, "--type", "wmv", "--size", c.size, "--profile", c.profile, "--duration", "1", "-o", out});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        auto video = Probe({"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=width,height,nb_read_frames", out});
        EXPECT_EQ(video["width"], c.width);
        EXPECT_EQ(video["height"], c.height);
        EXPECT_EQ(video["nb_read_frames"], "25");
        ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
        EXPECT_EQ(decode.exitStatus, 0);
        EXPECT_EQ(decode.err, "");
    }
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
