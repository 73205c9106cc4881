// Outside programs run as children by the tests, from an argument vector (no shell): the one
// fork-based runner of the tests. A run feeds the program optional input and collects what it
// writes; a program left running can have its standard error watched and be sent signals.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramResult {
    int exitStatus = -1; // the exit code; -1 when the program could not run or died of a signal
    std::string out;     // standard output, as bytes
    std::string err;     // standard error
};

struct ProgramOptions {
    std::string input;                // goes to standard input, which then closes
    long long fileSizeLimit = -1;     // bytes the program may write to a file; -1: no limit
    bool standardErrorClosed = false; // standard error is a pipe whose read end is closed
    bool ownProcessGroup = false;     // the program leads a process group, as a shell's job
};

// The program as a shell would start it: argv[0] looked up in PATH, SIGPIPE and SIGXFSZ at their
// defaults, no descriptor of the test's but the three standard ones.
class RunningProgram {
  public:
    explicit RunningProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});
    ~RunningProgram(); // kills the program if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Reads standard error (and output) until done(what standard error held so far) holds or
    // the program closes it; whether it held. limitMs bounds a program that hangs.
    bool WaitForError(const std::function<bool(const std::string&)>& done, int limitMs = 120000);
    void Signal(int sig);
    // The signal to the program's whole process group (with ownProcessGroup), as a terminal's
    // Ctrl-C reaches a job.
    void SignalGroup(int sig);
    // Reads the rest and waits for the end: the exit status, or -1 after a death by a signal.
    int Wait();
    const std::string& Error() const { return m_result.err; }
    const std::string& Output() const { return m_result.out; }
    ProgramResult Result() const { return m_result; }

  private:
    bool pump(int timeoutMs);
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    std::string m_input;
    size_t m_sent = 0;
    ProgramResult m_result;
};

// Runs the program to its end.
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input);
