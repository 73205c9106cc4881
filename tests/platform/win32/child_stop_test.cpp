// A stop of the process's children (win32/childstop.h) as ChildProcess and the piped runner carry
// it out, what becomes of a child whose wrapper goes, and what a child inherits.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "GenericDShow/CommonUtils/ProcessRunner.h"
#include "mfc/cstring.h"
#include "support/process_alive.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "win32/childstop.h"
#include "win32/pipeprocess.h"
#include "win32/process.h"

namespace {

// Clears the stop a test asked for, whatever way it ends.
struct StopClearer {
    ~StopClearer() { ClearChildProcessStop(); }
};

// Waits until the file holds a line (the pid a script writes once it runs).
pid_t PidIn(const std::string& path, ChildProcess& child) {
    for (int i = 0; i < 6000 && child.Started(); ++i) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        child.WaitFor(10);
    }
    return 0;
}

struct StopCase {
    const char* name;
    const char* script; // PIDS: the file for the pid of what it leaves behind
    int code;           // the exit code Wait gives after the stop
};

class ChildStop : public testing::TestWithParam<StopCase> {};

TEST_P(ChildStop, EndsTheChildAndWhatItStarted) {
    StopClearer clearer;
    TempFolder bin;
    const std::string pids = bin.file("pids");
    ChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", std::string("PIDS='") + pids + "'\n" + GetParam().script}));
    const pid_t left = PidIn(pids, child);
    ASSERT_GT(left, 0);
    ASSERT_TRUE(ProcessRuns(left));
    RequestChildProcessStop();
    EXPECT_EQ(child.Wait(), GetParam().code);
    EXPECT_TRUE(child.EndedByStop());
    EXPECT_TRUE(ProcessEnds(left)) << "what the child started outlived it";
    // Nothing new starts during a stop.
    ChildProcess next;
    EXPECT_FALSE(next.Start({"/bin/true"}));
    EXPECT_EQ(errno, ECANCELED);
    ClearChildProcessStop();
    EXPECT_EQ(RunChildProcess({"/bin/true"}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Children, ChildStop,
    testing::Values(
        StopCase{"hangs", "echo $$ > \"$PIDS\"; exec /bin/sleep 1000", 128 + SIGTERM},
        StopCase{"ignores_sigterm", "trap '' TERM; echo $$ > \"$PIDS\"; exec /bin/sleep 1000", 128 + SIGKILL},
        StopCase{"leaves_a_grandchild", "/bin/sleep 1000 & echo $! > \"$PIDS\"; wait", 128 + SIGTERM}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The first output asks for the stop, as a host's signal would while the program runs.
int StopOnFirstOutput(const char*, DWORD_PTR) {
    RequestChildProcessStop();
    return 0;
}

TEST(PipedChildStop, EndsTheProgramOfRunProcessWithPipe) {
    StopClearer clearer;
    DWORD code = 0;
    for (const wchar_t* parameters : {L"-c \"echo ready; exec /bin/sleep 1000\"",
                                      L"-c \"trap '' TERM; echo ready; exec /bin/sleep 1000\""}) {
        ClearChildProcessStop();
        EXPECT_TRUE(Dsh::RunProcessWithPipe(L"/bin/sh", parameters, nullptr, &code, StopOnFirstOutput, 0, 0));
        EXPECT_TRUE(code == 128 + SIGTERM || code == 128 + SIGKILL) << code;
    }
}

TEST(ChildProcessEnd, AWrapperThatGoesEndsItsChildUnlessDetached) {
    pid_t ended = 0, detached = 0;
    {
        ChildProcess child;
        ASSERT_TRUE(child.Start({"/bin/sleep", "1000"}));
        ended = child.Pid();
        ChildProcess other;
        ASSERT_TRUE(other.Start({"/bin/sleep", "1000"}));
        detached = other.Pid();
        other.Detach();
        EXPECT_FALSE(other.Started());
    }
    EXPECT_TRUE(ProcessEnds(ended));
    EXPECT_TRUE(ProcessRuns(detached));
    kill(detached, SIGKILL);
}

TEST(ChildProcessEnd, KillChildProcessesEndsEveryRunningChildAndStartsNoOther) {
    StopClearer clearer;
    ChildProcess a, b;
    ASSERT_TRUE(a.Start({"/bin/sh", "-c", "trap '' TERM; exec /bin/sleep 1000"}));
    ASSERT_TRUE(b.Start({"/bin/sleep", "1000"}));
    KillChildProcesses();
    EXPECT_EQ(a.Wait(), 128 + SIGKILL);
    EXPECT_EQ(b.Wait(), 128 + SIGKILL);
    EXPECT_TRUE(ChildProcessStopRequested());
    ChildProcess later;
    EXPECT_FALSE(later.Start({"/bin/true"}));
}

// The descriptors the child has (the shell's listing reads the folder through descriptor 3): a
// descriptor of the host's left open for children reaches neither runner's child.
TEST(ChildDescriptors, OnlyTheStandardThreeReachEitherRunnersChild) {
    TempFolder folder;
    const int null = open("/dev/null", O_RDONLY);
    const int leaked = fcntl(null, F_DUPFD, 50); // inheritable
    close(null);
    ASSERT_GE(leaked, 50);
    const std::string list = "for f in /proc/$$/fd/*; do printf '%s ' ${f##*/}; done";
    const std::string out = folder.file("out");
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildProcessOptions options;
    options.stdoutFd = fd;
    EXPECT_EQ(RunChildProcess({"/bin/sh", "-c", list}, options), 0);
    close(fd);
    EXPECT_EQ(ReadWholeFile(out), "0 1 2 3 ");

    PipedProcess piped;
    ASSERT_TRUE(piped.Start(CStringW::FromUtf8("/bin/sh -c \"" + list + "\"").c_str(), nullptr));
    std::string text;
    char buffer[256];
    for (DWORD n = 0; piped.Read(buffer, sizeof buffer, &n) && n > 0;)
        text.append(buffer, n);
    EXPECT_EQ(piped.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(text, "0 1 2 3 ");
    close(leaked);
}

TEST(ChildWorkingFolder, IsTheChildsCurrentFolderAndTheProgramStaysTheCallers) {
    TempFolder folder, other;
    WriteScript(folder.file("here"), "pwd > '" + other.file("pwd") + "'\n");
    ChildProcessOptions options;
    options.workingFolder = other.path();
    {
        ScopedCurrentFolder cwd(folder.path());
        EXPECT_EQ(RunChildProcess({"./here"}, options), 0);
    }
    EXPECT_EQ(ReadWholeFile(other.file("pwd")), other.path() + "\n");
}

} // namespace
