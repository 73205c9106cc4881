// Ctrl-C, SIGTERM and SIGHUP for the sample host; SIGPIPE and SIGXFSZ turn into failed writes.
// The handler only counts the signal and writes its number to a pipe; a watcher thread reads the
// pipe and does the work. The first signal asks the export to stop (the host's event loop looks
// at Received()) and stops the program the library runs (ffmpeg, dvdauthor) or its burn; the
// second kills the library's programs, runs the last-moment clean-up and ends the process at
// once with 128 + the signal's number.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class StopSignals {
  public:
    // Installs the handlers for SIGINT, SIGTERM and SIGHUP (and makes SIGPIPE and SIGXFSZ do
    // nothing) and starts the watcher.
    StopSignals();
    // Restores the previous handlers and ends the watcher.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The number of the first signal received, 0 while none has come.
    int Received() const;
    // What the second signal does before the process ends (on the watcher thread); empty: nothing.
    // Once this returns with an empty function, no earlier one runs any more.
    void OnSecond(std::function<void()> cleanUp);
    // What the first signal does besides (on the watcher thread); empty: nothing.
    void OnFirst(std::function<void()> note);
    // The exit status for a signal: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
    static int ExitStatus(int signal) { return 128 + signal; }

  private:
    void watch();
    int m_pipe[2] = {-1, -1};
    std::thread m_watcher;
    std::mutex m_lock;
    std::function<void()> m_cleanUp;
    std::function<void()> m_note;
};
