// Which frames of a stream a GIF takes at its frame rate, and when each one shows. The GIF's
// frames fall on ticks of its rate, counted from the start of the first frame; each tick takes the
// frame on show at that moment (the first whose end passes it), and a frame shows from its tick's
// time rounded to whole hundredths of a second, the unit of a GIF's delays. A frame's delay is
// the time to the next frame's tick, the last one's the time to the end of the stream, so that
// the animation lasts as long as its source. A tick less than kMinDelay after the last frame
// taken takes nothing: players show a shorter delay as a tenth of a second. Times are in
// 100-ns units.
#pragma once
#include <cstdint>

class GifFramePacer {
  public:
    static constexpr int64_t kSecond = 10000000;
    static constexpr int kMaxFps = 100;
    // Hundredths: the shortest delay that players keep.
    static constexpr int64_t kMinDelay = 2;

    // The GIF's rate. false, and nothing changed, for a rate below 1 or above kMaxFps.
    bool SetFps(int fps);
    int Fps() const { return m_fps; }

    // Whether the frame from start to end is taken: it is on show at the first tick that no frame
    // has passed yet, and that tick lies kMinDelay or more after the last frame taken.
    bool Take(int64_t start, int64_t end);

    // Whether the ticks are counting: from the first timed frame on, the rate stays.
    bool Started() const { return m_started; }
    // When the last frame taken shows, in hundredths from the start of the first frame.
    int64_t ShownAt() const { return m_shownAt; }
    // The end of the latest frame seen, taken or not, in hundredths from the same start.
    int64_t EndAt() const;
    // The end time of the last frame taken; 0 before the first.
    int64_t LastFrameEnd() const { return m_lastEnd; }

  private:
    int m_fps = 1;
    bool m_started = false; // the origin is set
    bool m_taken = false;
    int64_t m_origin = 0;  // the start of the first frame
    int64_t m_next = 0;    // the first tick that no frame has passed
    int64_t m_shownAt = 0; // hundredths
    int64_t m_end = 0;     // the latest end seen, from the origin
    int64_t m_lastEnd = 0;
};
