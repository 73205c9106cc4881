// The host's status line on standard error, like ffmpeg's: how far the whole job is (frames,
// then the writer's finishing work), the speed in frames per second and times real time, and
// the time left. On a terminal it is redrawn in place; elsewhere it is written only when asked
// for, as one line a second.
#pragma once
#include <chrono>
#include <string>

// Where the job stands, for one status line.
struct ProgressState {
    long frames = 0;         // frames the source has delivered
    long totalFrames = 0;    // frames it will deliver (0: not known)
    double frameSeconds = 0; // media seconds per frame
    double elapsed = 0;      // wall-clock seconds since the run began
    double fraction = 0;     // of the whole job, 0 to 1
    bool finishing = false;  // every frame is in; the writer finishes its file
};

// The share of the whole job done: the frames take 1 - finishShare of it and the writer's
// finishing work (finishDone from 0 to 1) the rest. Below 1 until the job is complete.
double JobFraction(long frames, long totalFrames, double finishShare, double finishDone, bool complete);

// "[#####.....]  50%  frame 120/240  48.0 fps  1.92x  time left 0:03"
std::string FormatStatus(const ProgressState& state);

class ProgressBar {
  public:
    enum class Mode { Auto, Always };
    ProgressBar(long totalFrames, double frameSeconds, Mode mode);
    // frames delivered so far; fraction of the whole job; whether the frames are all in.
    void Update(long frames, double fraction, bool finishing);
    void Finish(long frames, bool complete);
    // A message of the host's between two status lines (always shown).
    void Note(const std::string& text);
    bool Enabled() const { return m_enabled; }

  private:
    ProgressState state(long frames, double fraction, bool finishing) const;
    void draw(const ProgressState& state, bool last);
    long m_total;
    double m_frameSeconds;
    bool m_enabled, m_terminal;
    std::chrono::steady_clock::time_point m_start, m_lastLine;
    bool m_drewLine = false;
};
