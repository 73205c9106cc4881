// A child process whose standard output and standard error go into one anonymous pipe that its
// parent reads: the platform's form of CreateProcess with a pipe as the child's standard handles.
//
// The command line is split into an argument vector by the Windows rules (CommandLineToArgvW)
// and the program started as a ChildProcess (win32/process.h): no shell ever sees the line. The
// program is the first argument: a path with a '/' is taken as it stands (a relative one from
// the caller's current folder), a bare name is looked for in the folder of the host's
// executable and then in the absolute folders of PATH, never in the current folder. The child's
// standard input is /dev/null; it inherits nothing else of its parent's but the environment.
#pragma once
#include <sys/types.h>

#include "win32/events.h"
#include "win32/process.h"

class PipedProcess {
  public:
    PipedProcess() = default;
    // Closes the pipe. A child still running is ended, as ChildProcess's destructor does.
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Starts the program of the command line in currentFolder (NULL: the caller's). FALSE when
    // the line names no program, the program cannot be found or started, or the folder is
    // missing, or when a process was started already.
    BOOL Start(LPCWSTR commandLine, LPCWSTR currentFolder);

    // Up to size bytes of the child's output. Waits until output is there, the pipe's last
    // writer has closed it, the child has ended or the process is asked to stop its children;
    // once the child has ended it only takes what the pipe holds and never waits, even when a
    // descendant of the child still holds the pipe. *pRead = 0 when there was nothing. FALSE
    // before Start or when the pipe cannot be read.
    BOOL Read(void* buffer, DWORD size, DWORD* pRead);

    // WAIT_OBJECT_0 as soon as the child has ended, WAIT_TIMEOUT when it has not within
    // dwMilliseconds (INFINITE: no limit), WAIT_FAILED before Start.
    DWORD Wait(DWORD dwMilliseconds);

    // The child's exit code (128 + the signal's number for a child that a signal ended). FALSE
    // while it runs.
    BOOL GetExitCode(DWORD* pExitCode) const;

    // Lets a running child run on (reaped when it ends) and closes the pipe.
    void Detach();

    pid_t Pid() const { return m_pid; }

  private:
    ChildProcess m_child;
    pid_t m_pid = -1;
    int m_pipe = -1; // read end, non-blocking
    bool m_ended = false;
    DWORD m_exitCode = 0;
};
