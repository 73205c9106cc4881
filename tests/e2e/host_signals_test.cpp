// Ctrl-C and SIGTERM during an export: the first signal ends the source, every writer finishes
// its file with the frames so far, the host says so and exits with 128 + the signal; a second
// signal ends the host at once, leaving the previous output and no temporary file.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/run_program.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"
#include "support/zlib_inflate.h"

namespace {

// The number that follows the last "before" in text and ends at after, or -1.
long NumberAfterLast(const std::string& text, const std::string& before, const std::string& after) {
    for (size_t at = text.rfind(before); at != std::string::npos; at = text.rfind(before, at - 1)) {
        size_t end = at + before.size();
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > at + before.size() && text.compare(end, after.size(), after) == 0)
            return std::atol(text.c_str() + at + before.size());
        if (at == 0) break;
    }
    return -1;
}

// The frame count of the newest status line, or -1.
long LastFrame(const std::string& err) {
    return NumberAfterLast(err, "frame ", "/");
}

// Waits until the host has exported at least frames frames.
bool WaitForFrames(RunningProgram& host, long frames) {
    return host.WaitForError([frames](const std::string& err) { return LastFrame(err) >= frames; });
}

struct StopCase {
    std::string type;
    int sig;
    bool compress; // SWF only
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.type << (c.compress ? " compressed" : "") << " " << (c.sig == SIGINT ? "SIGINT" : "SIGTERM");
}

class StopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, TheWriterFinishesItsFileWithTheFramesSoFar) {
    const StopCase& c = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp; // the host's temporary files, which must all go
    const std::string out = dir.file("out." + c.type);
    std::vector<std::string> args = {HostPath(), "--type", c.type, "-o",         out,    "--size",
                                     "96x64",    "--fps",  "25",   "--duration", "3600", "--progress"};
    if (c.compress) args.push_back("--compress");
    RunningProgram host(args);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForFrames(host, 50)) << host.Error();
    host.Signal(c.sig);
    const int status = host.Wait();
    EXPECT_EQ(status, 128 + c.sig) << host.Error();

    const std::string& err = host.Error();
    const long frames =
        NumberAfterLast(err, "stopped after ", " frames; wrote " + out + " with the frames so far\n");
    ASSERT_GE(frames, 0) << err;
    EXPECT_GE(frames, 50);
    EXPECT_LT(frames, 3600L * 25);

    std::string judged = out;
    if (c.compress) {
        // zlib judges the deflated stream; ffmpeg's SWF reader drops what the stream's last
        // inflate call gives, so ffmpeg judges the plain movie it inflates to.
        const std::string bytes = ReadWholeFile(out);
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(bytes.substr(0, 3), "CWS");
        bool complete = false;
        const std::vector<uint8_t> body =
            InflateAll(reinterpret_cast<const uint8_t*>(bytes.data()) + 8, bytes.size() - 8, &complete);
        EXPECT_TRUE(complete);
        const uint32_t length = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 |
                                uint32_t(uint8_t(bytes[7])) << 24;
        EXPECT_EQ(length, body.size() + 8);
        judged = dir.file("inflated.swf");
        WriteBytes(judged, "FWS" + bytes.substr(3, 5) + std::string(body.begin(), body.end()));
    }
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", judged});
    const long written = std::atol(probe["nb_read_frames"].c_str());
    if (c.type == "avi") {
        // Lenient: what an AVI keeps of a stopped export is up to its multiplexer.
        EXPECT_GT(written, 0);
        EXPECT_LE(written, frames);
    } else {
        EXPECT_EQ(written, frames);
    }
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", judged, "-f", "null", "-"});
    EXPECT_EQ(decode.exitStatus, 0);
    EXPECT_EQ(decode.err, "");
    if (c.type == "swf") {
        // The header holds the final length, not the placeholder of a file still being written.
        const std::string bytes = ReadWholeFile(out);
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_NE(bytes.substr(4, 4), std::string("\x00\x00\x00\x04", 4));
    }
    if (c.compress) std::remove(judged.c_str());
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out." + c.type});
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Host, StopSignal,
                         testing::Values(StopCase{"flv", SIGINT, false}, StopCase{"flv", SIGTERM, false},
                                         StopCase{"swf", SIGINT, false}, StopCase{"swf", SIGTERM, true},
                                         StopCase{"gif", SIGINT, false}, StopCase{"gif", SIGTERM, false},
                                         StopCase{"avi", SIGINT, false}, StopCase{"avi", SIGTERM, false}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return info.param.type + (info.param.compress ? "Compressed" : "") +
                                    (info.param.sig == SIGINT ? "_Sigint" : "_Sigterm");
                         });

TEST(StopSignal, ASecondSignalEndsTheHostAtOnce) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TempFolder dir;
        ScopedTmpDir tmp;
        const std::string out = dir.file("out.gif");
        WriteBytes(out, "the previous export");
        // A GIF has its animation to write once the frames are in: the second signal comes then.
        // A thousand frames of 320x240 take about a second to assemble, time enough for the
        // second signal to come before the animation is written even on a loaded machine.
        RunningProgram host({HostPath(), "--type", "gif", "-o", out, "--size", "320x240", "--duration",
                             "3600", "--progress"});
        ASSERT_TRUE(WaitForFrames(host, 1000)) << host.Error();
        host.Signal(sig);
        // Signals of one kind that come together count once: the second waits for the first.
        ASSERT_TRUE(host.WaitForError([](const std::string& err) {
            return err.find("stopping:") != std::string::npos;
        })) << host.Error();
        host.Signal(sig);
        EXPECT_EQ(host.Wait(), 128 + sig) << host.Error();
        EXPECT_EQ(host.Error().find("wrote"), std::string::npos) << host.Error();
        EXPECT_EQ(ReadWholeFile(out), "the previous export");
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.gif"});
        EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
    }
}

} // namespace
