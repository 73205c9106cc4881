// Which frames of a stream a GIF takes at its frame rate: a frame is taken when its end time
// reaches the end of the last frame taken plus one frame duration (100-ns units). The reference
// is the last taken frame, not an ideal grid.
#pragma once
#include <cstdint>

class GifFramePacer {
  public:
    static constexpr int64_t kSecond = 10000000;
    // GIF delays are hundredths of a second: a faster rate would get delays of 0.
    static constexpr int kMaxFps = 100;

    // Frame duration = 10,000,000 / fps. false, and nothing changed, for a rate below 1 or above
    // kMaxFps.
    bool SetFps(int fps);
    int64_t FrameDuration() const { return m_duration; }
    // The delay of every taken frame, in milliseconds.
    int DelayMs() const { return int(m_duration / 10000); }
    int64_t LastFrameEnd() const { return m_lastEnd; }

    // Whether a frame that ends at end is due.
    bool Due(int64_t end) const;
    // Due, and a taken frame becomes the last one.
    bool Take(int64_t end);

  private:
    int64_t m_lastEnd = 0;
    int64_t m_duration = kSecond;
};
