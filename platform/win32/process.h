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
    // Nothing else of the host's reaches it: its descriptors 3 and up are closed.
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    // "NAME=value" entries that replace or join the host's environment in the child.
    std::vector<std::string> environment;
    // Searched before PATH; empty: the host executable's folder.
    std::string firstFolder;
    // The child's current folder; empty: the caller's. A relative program path with a '/' is
    // still taken from the caller's current folder.
    std::string workingFolder;
};

// A started child, in a process group of its own so that a stop reaches whatever it starts in
// turn. Every wait ends the child when the process is asked to stop (win32/childstop.h).
//
// When the object goes while its child still runs, the child is ended (SIGTERM to its group,
// SIGKILL after kChildStopGraceMs) and reaped. Waiting instead could hang the caller for ever on
// a child that hangs, and leaving it to run would let it outlive the job that started it and
// go on writing that job's files; Detach() is there for a caller that wants the child to run on.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts argv (argv[0] names the program and is searched for as above). false, with errno
    // set (ENOENT when the program is not found, ECANCELED when the process has been asked to
    // stop its children), when nothing was started.
    bool Start(const std::vector<std::string>& argv, const ChildProcessOptions& options = {});
    // Started and not yet ended.
    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Waits up to timeoutMs (-1: no limit) for the child's end; true once it has ended.
    bool WaitFor(int timeoutMs);
    // Waits for the end: the exit code; 128 + the signal number when a signal ended it; -1 when
    // nothing was started.
    int Wait();
    // After the end: the signal that ended the child, or 0 when it exited.
    int EndingSignal() const { return m_signal; }
    // After the end: whether a stop of the process ended it (it was sent SIGTERM).
    bool EndedByStop() const { return m_stopped; }
    // Polls readable once the child has ended; -1 when the kernel gives no such descriptor.
    int EndFd() const { return m_pidfd; }

    // Ends the child now: SIGTERM to its group, SIGKILL after kChildStopGraceMs; waits for it.
    void Terminate();
    // Lets a running child run on, reaped by a thread of its own when it ends.
    void Detach();

  private:
    bool ended(bool block);
    void release();

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_slot = -1;
    int m_exitCode = -1;
    int m_signal = 0;
    bool m_stopped = false;
    bool m_killed = false;
    long long m_killAtMs = 0; // when SIGKILL follows the SIGTERM of a stop
};

// Starts argv and waits for its end: its exit code as Wait() gives it, or -1 (errno set) when it
// could not be started.
int RunChildProcess(const std::vector<std::string>& argv, const ChildProcessOptions& options = {});

// The last count non-empty lines of a program's output (lines end at '\n' or '\r', so the
// progress lines a program rewrites in place count one by one), without trailing blanks.
std::vector<std::string> LastLines(const std::string& text, size_t count);
