// Child processes started from an argument vector: no shell and no command-line parsing stand
// between the caller's words and the program's argv, so a path with blanks, quotes or a leading
// '-' reaches the program as one argument, unchanged.
//
// A bare program name is searched for in the host executable's folder (or a folder the caller
// names first), then in the absolute folders of PATH. The current folder is never searched: an
// empty or relative PATH entry is skipped. A name with a '/' is used as it is.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// The full path of an executable regular file named program, or empty when none is found.
// firstFolder, when not empty, is searched before PATH instead of the host executable's folder.
std::string FindProgramInSearchPath(const std::string& program, const std::string& firstFolder = {});

struct ChildProcessOptions {
    // Descriptors the child gets as its standard input, output and error; -1 gives it /dev/null.
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    // "NAME=value" entries that replace or join the host's environment in the child.
    std::vector<std::string> environment;
    // Searched before PATH; empty: the host executable's folder.
    std::string firstFolder;
};

// A started child. Wait() blocks until it has ended; the destructor waits when nobody did, so
// no child is left behind as a zombie.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts argv (argv[0] names the program and is searched for as above). false, with errno
    // set (ENOENT when the program is not found), when nothing was started.
    bool Start(const std::vector<std::string>& argv, const ChildProcessOptions& options = {});
    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // The exit code; 128 + the signal number when a signal ended it; -1 when nothing runs.
    int Wait();

  private:
    pid_t m_pid = -1;
};

// Starts argv and waits for its end: its exit code as Wait() gives it, or -1 (errno set) when it
// could not be started.
int RunChildProcess(const std::vector<std::string>& argv, const ChildProcessOptions& options = {});

// The last count non-empty lines of a program's output (lines end at '\n' or '\r', so the
// progress lines a program rewrites in place count one by one), without trailing blanks.
std::vector<std::string> LastLines(const std::string& text, size_t count);
