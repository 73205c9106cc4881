// A program run in the background from an argument vector (no shell), whose standard error can
// be watched while it runs and which can be sent signals.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class WatchedChild {
  public:
    // argv[0] is looked up in PATH; standard input is empty, standard output is discarded.
    explicit WatchedChild(const std::vector<std::string>& argv);
    ~WatchedChild(); // kills the program if it still runs
    WatchedChild(const WatchedChild&) = delete;
    WatchedChild& operator=(const WatchedChild&) = delete;

    bool Started() const { return m_pid > 0; }
    // Reads standard error until done(what was read so far) holds or the program closes it;
    // whether it held. limitMs bounds a program that hangs.
    bool WaitForError(const std::function<bool(const std::string&)>& done, int limitMs = 120000);
    void Signal(int sig);
    // Reads the rest and waits for the end: the exit status, or -1 after a death by a signal.
    int Wait();
    const std::string& Error() const { return m_err; }

  private:
    pid_t m_pid = -1;
    int m_errFd = -1;
    std::string m_err;
};
