// The sample host's MPEG export when ffmpeg does not write the whole file: a stand-in ffmpeg that
// ends with success after writing nothing or after a lost last write, one that fails on a full
// disk, and the real ffmpeg past a file size limit. Each is a failure whose message gives
// ffmpeg's own words, with the previous output kept and no temporary file left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_runner.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

// A DVD MPEG of the host's one-second pattern at 96x64, as the real ffmpeg converts it.
const std::string& WholeMpeg() {
    static TempFolder folder;
    static const std::string path = folder.file("whole.mpg");
    static const ProgramResult made =
        RunProgram({HostPath(), "--type", "mpeg", "-o", path, "--size", "96x64", "--duration", "1"});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    return path;
}

struct CheckCase {
    const char* name;
    const char* script;  // the stand-in ffmpeg (OUT: its output file); NULL: the real one
    long long sizeLimit; // the host's file size limit in bytes; -1: none
    const char* message; // in the host's message
};

class MpegOutputCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(MpegOutputCheck, IsAFailureInFfmpegsOwnWords) {
    const CheckCase& c = GetParam();
    TempFolder bin, dir, tmp;
    std::vector<std::string> argv = {"env", "TMPDIR=" + tmp.path()};
    if (c.script) {
        WriteScript(bin.file("ffmpeg"),
                    "for a; do OUT=${a#file:}; done\nWHOLE='" + WholeMpeg() + "'\n" + c.script);
        argv.push_back("PATH=" + bin.path());
    }
    const std::string out = dir.file("out.mpg");
    WriteBytes(out, "the previous export");
    argv.insert(argv.end(), {HostPath(), "--type", "mpeg", "-o", out, "--size", "96x64", "--duration", "1"});
    ProgramOptions options;
    options.fileSizeLimit = c.sizeLimit;
    const ProgramResult r = RunProgram(argv, options);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_NE(r.err.find("orvantis-export: the MPEG conversion failed with result 3: ffmpeg failed ("),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.mpg"});
    EXPECT_EQ(ReadWholeFile(out), "the previous export");
    EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Host, MpegOutputCheck,
    testing::Values(CheckCase{"success_without_a_file", "exit 0\n", -1, "it is empty)"},
                    CheckCase{"success_after_a_lost_last_write",
                              "/bin/cat \"$WHOLE\" > \"$OUT\"\n"
                              "echo \"Error closing file file:$OUT: No space left on device\" >&2\n",
                              -1, ": No space left on device"},
                    CheckCase{"success_with_a_file_cut_short",
                              "/usr/bin/head -c 40960 \"$WHOLE\" > \"$OUT\"\n", -1, "it ends after"},
                    CheckCase{"disk_full",
                              "echo \"av_interleaved_write_frame(): No space left on device\" >&2\n"
                              "echo \"Error writing trailer of file:$OUT: No space left on device\" >&2\n"
                              "echo 'Conversion failed!' >&2\nexit 1\n",
                              -1, "ffmpeg failed with exit code 1: No space left on device)"},
                    CheckCase{"file_size_limit", nullptr, 200000,
                              "ffmpeg was ended by signal 25: File size limit exceeded)"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

} // namespace
