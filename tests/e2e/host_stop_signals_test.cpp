// More ways to stop the sample host: SIGHUP (the terminal goes away) during every export type,
// SIGINT and SIGTERM during the MPEG and DVD intermediate files, a signal during the GIF's final
// assembly and a signal that comes before the graph runs. Each ends with a finished file of the
// frames so far (or none), the exit status 128 + the signal, and no temporary file.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/ffprobe.h"
#include "support/host_runner.h"
#include "support/run_program.h"
#include "support/scoped_tmpdir.h"
#include "support/temp_folder.h"

namespace {

// The number after the last "before" that is followed by after, or -1.
long NumberBefore(const std::string& text, const std::string& before, const std::string& after) {
    const size_t end = text.rfind(after);
    if (end == std::string::npos) return -1;
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    if (start == end || start < before.size() ||
        text.compare(start - before.size(), before.size(), before) != 0)
        return -1;
    return std::atol(text.c_str() + start);
}

long FramesOnStatusLine(const std::string& err) {
    const size_t at = err.rfind("frame ");
    return at == std::string::npos ? -1 : std::atol(err.c_str() + at + 6);
}

std::string SignalName(int sig) {
    return sig == SIGINT ? "Sigint" : sig == SIGTERM ? "Sigterm" : sig == SIGHUP ? "Sighup" : "Signal";
}

struct StopCase {
    std::string type;
    int sig;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.type << " " << SignalName(c.sig);
}

class StopBySignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopBySignal, WritesTheFramesSoFarAndExitsWith128PlusTheSignal) {
    const StopCase& c = GetParam();
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string out = dir.file("out." + c.type);
    // A DVD job writes no -o file: its output is the disc image. A stopped MPEG or DVD job
    // converts nothing and leaves no file.
    const bool disc = c.type == "dvd", converted = disc || c.type == "mpeg";
    RunningProgram host({HostPath(), "--type", c.type, disc ? "--burn-to" : "-o", out, "--size", "96x64",
                         "--duration", "3600", "--progress"});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForError([](const std::string& err) { return FramesOnStatusLine(err) >= 50; }))
        << host.Error();
    host.Signal(c.sig);
    EXPECT_EQ(host.Wait(), 128 + c.sig) << host.Error();
    if (converted) {
        const std::string said =
            disc ? " frames; the disc was not burnt\n" : " frames; nothing was converted\n";
        EXPECT_GE(NumberBefore(host.Error(), "stopped after ", said), 50) << host.Error();
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{});
        EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
        return;
    }
    const long frames =
        NumberBefore(host.Error(), "stopped after ", " frames; wrote " + out + " with the frames so far\n");
    ASSERT_GE(frames, 50) << host.Error();
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", out});
    const long written = std::atol(probe["nb_read_frames"].c_str());
    EXPECT_GT(written, 0);
    EXPECT_LE(written, frames);
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitStatus, 0);
    EXPECT_EQ(decode.err, "");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out." + c.type});
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Host, StopBySignal,
                         testing::Values(StopCase{"flv", SIGHUP}, StopCase{"swf", SIGHUP},
                                         StopCase{"gif", SIGHUP}, StopCase{"avi", SIGHUP},
                                         StopCase{"mpeg", SIGINT}, StopCase{"mpeg", SIGHUP},
                                         StopCase{"dvd", SIGTERM}, StopCase{"dvd", SIGHUP}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return info.param.type + "_" + SignalName(info.param.sig);
                         });

// Once every frame is in, the GIF writer assembles its animation: a signal then lets it finish.
TEST(StopBySignal, ASignalDuringTheGifAssemblyLetsItFinish) {
    TempFolder dir;
    ScopedTmpDir tmp;
    const std::string out = dir.file("out.gif");
    RunningProgram host(
        {HostPath(), "--type", "gif", "-o", out, "--size", "320x240", "--duration", "40", "--progress"});
    ASSERT_TRUE(host.WaitForError([](const std::string& err) {
        return err.find("finishing the file") != std::string::npos;
    })) << host.Error();
    host.Signal(SIGINT);
    EXPECT_EQ(host.Wait(), 130) << host.Error();
    const long frames =
        NumberBefore(host.Error(), "stopped after ", " frames; wrote " + out + " with the frames so far\n");
    EXPECT_EQ(frames, 1000) << host.Error();
    auto probe =
        Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", out});
    EXPECT_EQ(probe["nb_read_frames"], "1000");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.gif"});
    EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
}

// A signal as the host starts: before its handlers are in place it dies of it, after that it
// stops before or soon after the graph runs. Either way the previous output stays unless a
// finished file was written, and no temporary file is left.
TEST(StopBySignal, ASignalAsTheHostStartsLeavesNothingHalfDone) {
    for (int delayMs : {0, 2, 10, 30, 100}) {
        for (const char* type : {"flv", "gif", "avi"}) {
            SCOPED_TRACE(std::string(type) + " after " + std::to_string(delayMs) + " ms");
            TempFolder dir;
            ScopedTmpDir tmp;
            const std::string out = dir.file(std::string("out.") + type);
            WriteBytes(out, "the previous export");
            RunningProgram host({HostPath(), "--type", type, "-o", out, "--duration", "3600"});
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            host.Signal(SIGTERM);
            const int status = host.Wait();
            EXPECT_TRUE(status == -1 || status == 143) << status << host.Error();
            if (host.Error().find("wrote") == std::string::npos) {
                EXPECT_EQ(ReadWholeFile(out), "the previous export");
            } else {
                EXPECT_NE(host.Error().find("with the frames so far"), std::string::npos) << host.Error();
            }
            EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{std::string("out.") + type});
            EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
        }
    }
}

} // namespace
