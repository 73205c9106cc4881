/*
 * Turns frame counts and elapsed time into a status line on standard error. The caller computes
 * the share done with JobFraction and passes it to Update, which decides whether a line is due;
 * state adds the time, FormatStatus makes the text and draw writes it. Finish writes the last line
 * without regard to the pacing. A fraction of 1 is what makes the line say the job is done.
 */
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {
std::string clock(double seconds) {
    // Rounding comes before the split, so 59.6 seconds read "1:00" and not "0:60". 3725 seconds
    // read "1:02:05".
    const long s = long(std::lround(seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}
} // namespace

double JobFraction(long frames, long totalFrames, double finishShare, double finishDone, bool complete) {
    if (complete) return 1.0;
    const double share = std::clamp(finishShare, 0.0, 1.0);
    const double framePart =
        totalFrames > 0 ? std::clamp(double(frames) / double(totalFrames), 0.0, 1.0) : 0.0;
    // With a finishShare of 0.2, half the frames give 0.8 * 0.5 = 0.4; all frames and half the
    // finishing work give 0.8 + 0.1 = 0.9.
    const double f = (1 - share) * framePart + share * std::clamp(finishDone, 0.0, 1.0);
    // The cap keeps FormatStatus from saying "done" while the writer is still at work.
    return std::min(f, 0.99);
}

std::string FormatStatus(const ProgressState& s) {
    const int width = 20;
    const double f = std::clamp(s.fraction, 0.0, 1.0);
    const int filled = int(f * width);
    std::string line =
        "[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "]";
    char buf[160];
    std::snprintf(buf, sizeof buf, " %3d%%  frame %ld", int(f * 100), s.frames);
    line += buf;
    if (s.totalFrames > 0) line += "/" + std::to_string(s.totalFrames);
    if (s.elapsed > 0) {
        // 120 frames of 0.04 seconds in 2.5 seconds are 48.0 fps and 4.8 / 2.5 = 1.92x.
        std::snprintf(buf, sizeof buf, "  %.1f fps  %.2fx", s.frames / s.elapsed,
                      s.frames * s.frameSeconds / s.elapsed);
        line += buf;
    }
    if (s.finishing && f < 1) line += "  finishing the file";
    // The time left assumes the pace so far: 10 seconds for a quarter of the job leave 10 * 0.75 /
    // 0.25 = 30. Below one percent that guess would be too wild, and at 0 it would divide by zero.
    if (f >= 1)
        line += "  done in " + clock(s.elapsed);
    else if (f >= 0.01 && s.elapsed > 0)
        line += "  time left " + clock(s.elapsed * (1 - f) / f);
    return line;
}

ProgressBar::ProgressBar(long totalFrames, double frameSeconds, Mode mode)
    : m_total(totalFrames), m_frameSeconds(frameSeconds), m_terminal(isatty(STDERR_FILENO) == 1),
      m_start(std::chrono::steady_clock::now()), m_lastLine(m_start) {
    // Set in the body because m_enabled is declared before m_terminal and would be initialised
    // before it.
    m_enabled = m_terminal || mode == Mode::Always;
}

void ProgressBar::Update(long frames, double fraction, bool finishing) {
    if (!m_enabled) return;
    const auto now = std::chrono::steady_clock::now();
    // Away from a terminal: the first frame at once, then a line a second.
    if (!m_terminal && m_drewLine && now - m_lastLine < std::chrono::seconds(1)) return;
    if (!m_terminal && !m_drewLine && frames == 0) return;
    m_lastLine = now;
    m_drewLine = true;
    draw(state(frames, fraction, finishing), false);
}

void ProgressBar::Finish(long frames, bool complete) {
    if (!m_enabled) return;
    // An incomplete run is measured by its frames alone and stays below 1, so its last line never
    // says "done".
    draw(state(frames, complete ? 1.0 : JobFraction(frames, m_total, 0, 0, false), false), true);
}

ProgressState ProgressBar::state(long frames, double fraction, bool finishing) const {
    ProgressState s;
    s.frames = frames;
    s.totalFrames = m_total;
    s.frameSeconds = m_frameSeconds;
    s.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    s.fraction = fraction;
    s.finishing = finishing;
    return s;
}

void ProgressBar::Note(const std::string& text) {
    // On a terminal the status line is still open, so it is erased first; the next Update draws it
    // again below the message.
    std::fprintf(stderr, "%s%s\n", m_enabled && m_terminal ? "\r\033[K" : "", text.c_str());
    std::fflush(stderr);
}

void ProgressBar::draw(const ProgressState& state, bool last) {
    const std::string line = FormatStatus(state);
    // The erase code after the text clears what a longer previous line left behind.
    if (m_terminal)
        std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
