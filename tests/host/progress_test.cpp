// The host's status line: the share of the whole job, speed and time left, and when it is shown.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "finish_estimate.h"
#include "progress.h"
#include "support/host_runner.h"
#include "support/temp_folder.h"

namespace {

// Checks the arithmetic of the status line first, with JobFraction and FormatStatus held against
// tables of inputs and exact results. FinishEstimate is then measured against real reads and
// writes of this process. Last, the host program itself runs with its error output captured, and
// once on a pseudo-terminal. These outside runs share a job of two seconds at 64x48, which gives
// 50 frames.
struct FractionCase {
    std::string name;
    long frames, total;
    double finishShare, finishDone;
    bool complete;
    double expected;
};

void PrintTo(const FractionCase& c, std::ostream* os) {
    *os << c.name;
}

class JobShare : public testing::TestWithParam<FractionCase> {};

TEST_P(JobShare, CoversTheFramesAndTheFinishing) {
    const FractionCase& c = GetParam();
    // The tolerance is there because shares such as one third have no exact value as a double.
    EXPECT_NEAR(JobFraction(c.frames, c.total, c.finishShare, c.finishDone, c.complete), c.expected, 1e-9);
}

// The frames fill the part of the job that finishing does not claim. With a finishing share of 1/3
// that is half done, 100 of 100 frames give 2/3 + 1/3 * 0.5 = 0.8333. Until the job is complete
// the result stops at 0.99: a finishing estimate of 1.7 would otherwise give 1.23, and 150 of 100
// frames 1.5. A total of 0 gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Progress, JobShare,
    testing::Values(FractionCase{"HalfTheFrames", 50, 100, 0, 0, false, 0.5},
                    FractionCase{"EveryFrameIsNotYetDone", 100, 100, 0, 0, false, 0.99},
                    FractionCase{"CompleteIsWhole", 100, 100, 0, 0, true, 1.0},
                    FractionCase{"GifFramesAreTwoThirds", 100, 100, 1.0 / 3, 0, false, 2.0 / 3},
                    FractionCase{"GifHalfAssembled", 100, 100, 1.0 / 3, 0.5, false, 2.0 / 3 + 1.0 / 6},
                    FractionCase{"FinishingEstimateOvershoots", 100, 100, 1.0 / 3, 1.7, false, 0.99},
                    FractionCase{"MoreFramesThanCounted", 150, 100, 0, 0, false, 0.99},
                    FractionCase{"UnknownTotal", 10, 0, 0, 0, false, 0.0}),
    [](const testing::TestParamInfo<FractionCase>& info) { return info.param.name; });

struct StatusCase {
    std::string name;
    ProgressState state;
    std::string expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusLine : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, ShowsSpeedAndTimeLeft) {
    EXPECT_EQ(FormatStatus(GetParam().state), GetParam().expected);
}

// frameSeconds is the playing time of one frame, 0.04 at 25 frames a second, while elapsed is the
// time the job has taken so far, in seconds. The fraction is passed separately and need not equal
// frames divided by total.
ProgressState State(long frames, long total, double frameSeconds, double elapsed, double fraction,
                    bool finishing) {
    ProgressState s;
    s.frames = frames;
    s.totalFrames = total;
    s.frameSeconds = frameSeconds;
    s.elapsed = elapsed;
    s.fraction = fraction;
    s.finishing = finishing;
    return s;
}

// Running: 120 frames in 2.4 s are 50 fps, and 120 * 0.04 = 4.8 s of film in 2.4 s are 2.00x. The
// time left is elapsed * (1 - fraction) / fraction, so HoursLeft gives 50 * 0.98 / 0.02 = 2450 s,
// shown as 40:50, although only 100 of 100000 frames are through. The bar has 20 cells of 5% each,
// so 1% and 2% fill none. With no time elapsed there is no speed or time left to show.
INSTANTIATE_TEST_SUITE_P(
    Progress, StatusLine,
    testing::Values(
        StatusCase{"Running", State(120, 240, 0.04, 2.4, 0.5, false),
                   "[##########..........]  50%  frame 120/240  50.0 fps  2.00x  time left 0:02"},
        StatusCase{"SlowerThanRealTime", State(30, 3000, 0.04, 10, 0.01, false),
                   "[....................]   1%  frame 30/3000  3.0 fps  0.12x  time left 16:30"},
        StatusCase{"HoursLeft", State(100, 100000, 1.0 / 25, 50, 0.02, false),
                   "[....................]   2%  frame 100/100000  2.0 fps  0.08x  time left 40:50"},
        StatusCase{"LongerThanAnHour", State(100, 1000000, 0.04, 50, 0.01, false),
                   "[....................]   1%  frame 100/1000000  2.0 fps  0.08x  time left 1:22:30"},
        StatusCase{"Finishing", State(240, 240, 0.04, 4, 0.8, true),
                   "[################....]  80%  frame 240/240  60.0 fps  2.40x  finishing the file  time "
                   "left 0:01"},
        StatusCase{"Done", State(240, 240, 0.04, 5, 1.0, false),
                   "[####################] 100%  frame 240/240  48.0 fps  1.92x  done in 0:05"},
        StatusCase{"AtTheStart", State(0, 240, 0.04, 0, 0, false),
                   "[....................]   0%  frame 0/240"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// What the writer's finishing has done, from the process's own reads and writes: a store of
// frames written, then read back and written again as the result.
TEST(FinishEstimate, CountsTheReadBackAndTheWriteOfTheResult) {
    uint64_t r = 0, w = 0;
    // The two counts are not used further; the call only finds out whether this system offers
    // them.
    if (!ProcessIoCounts(&r, &w)) GTEST_SKIP() << "no /proc/self/io here";
    TempFolder dir;
    const std::string store = dir.file("frames"), result = dir.file("result");
    // At 4 MiB the store outweighs whatever else the process reads or writes meanwhile, which
    // keeps the results within the tolerance of 0.02.
    const std::string bytes(4 << 20, 'f');
    FinishEstimate finish;
    // The order matters: the estimate is never told a size, so what is written between Begin and
    // FramesIn is its measure for the work that follows.
    finish.Begin();
    WriteBytes(store, bytes);
    finish.FramesIn();
    EXPECT_LT(finish.Done(), 0.01);
    EXPECT_EQ(ReadWholeFile(store).size(), bytes.size());
    // Reading the store back counts for one third and writing the result for two thirds. After the
    // whole read the share is 1/3, half of the result adds 1/2 * 2/3 and brings it to 2/3, and the
    // other half brings it to 1.
    EXPECT_NEAR(finish.Done(), 1.0 / 3, 0.02);
    EXPECT_EQ(ReadWholeFile(store).size(), bytes.size()); // read twice: no further
    EXPECT_NEAR(finish.Done(), 1.0 / 3, 0.02);
    WriteBytes(result, bytes.substr(0, bytes.size() / 2));
    EXPECT_NEAR(finish.Done(), 2.0 / 3, 0.02);
    // The second half goes to another file and still counts, because the process's totals do not
    // tell files apart.
    WriteBytes(dir.file("rest"), bytes.substr(bytes.size() / 2));
    EXPECT_NEAR(finish.Done(), 1.0, 0.02);
}

// --- The host's status line from the outside ---------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(HostProgress, QuietWithoutATerminalUnlessAsked) {
    for (const char* type : {"flv", "gif", "avi"}) {
        SCOPED_TRACE(type);
        TempFolder dir;
        const std::string out = dir.file(std::string("x.") + type);
        ProgramResult quiet = RunHost({"--type", type, "-o", out, "--size", "64x48", "--duration", "2"});
        ASSERT_EQ(quiet.exitStatus, 0) << quiet.err;
        EXPECT_EQ(quiet.err, "orvantis-export: wrote " + out + "\n");

        // This run writes to the same path again, so it also replaces the finished file of the
        // quiet run.
        ProgramResult asked =
            RunHost({"--type", type, "-o", out, "--size", "64x48", "--duration", "2", "--progress"});
        ASSERT_EQ(asked.exitStatus, 0) << asked.err;
        const std::vector<std::string> lines = Lines(asked.err);
        // Two lines are the least that can be right, the last status line and the closing message.
        // The index size() - 2 below relies on this check.
        ASSERT_GE(lines.size(), 2u) << asked.err;
        EXPECT_EQ(lines.back(), "orvantis-export: wrote " + out);
        // The whole job is covered: 100% only once everything is written, on the last status line.
        const std::string& last = lines[lines.size() - 2];
        EXPECT_NE(last.find("] 100%  frame 50/50  "), std::string::npos) << last;
        EXPECT_NE(last.find(" fps  "), std::string::npos) << last;
        EXPECT_NE(last.find("x  done in "), std::string::npos) << last;
        // Adding 2 on the left keeps the unsigned arithmetic from wrapping. The loop covers the
        // status lines before the last one; each must show a speed and none may claim 100%.
        for (size_t i = 0; i + 2 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].find("100%"), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(" fps  "), std::string::npos) << lines[i];
        }
    }
}

// On a terminal the line is redrawn in place and ends with a new line.
TEST(HostProgress, RedrawnInPlaceOnATerminal) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test program.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    // The other side can be opened only after grantpt and unlockpt, so both come before the fork.
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slaveName = ptsname(master);
    TempFolder dir;
    const std::string out = dir.file("x.flv");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int slave = open(slaveName.c_str(), O_RDWR);
        // Only the error output is the terminal; input and standard output go to /dev/null. The
        // redrawn line therefore has to depend on descriptor 2 alone.
        dup2(slave, 2);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(HostPath().c_str(), HostPath().c_str(), "-o", out.c_str(), "--size", "64x48", "--duration", "2",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test program.
        _exit(127);
    }
    // The terminal gives what the host wrote, then EIO once the host has closed its side.
    std::string text;
    char buf[4096];
    // The output is drained before waitpid. Waiting first could hang, since the host would block
    // once the terminal's buffer is full.
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0)
            text.append(buf, size_t(n));
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    close(master);
    EXPECT_NE(text.find("\r["), std::string::npos) << text;
    EXPECT_NE(text.find("100%  frame 50/50"), std::string::npos) << text;
    // A terminal by default turns each newline into a carriage return and a newline, so the text
    // is searched for pieces and not compared line by line.
    EXPECT_NE(text.find("orvantis-export: wrote " + out), std::string::npos) << text;
}

} // namespace
