// The running time of one FLV stream: a double sum of a fixed step, never recomputed from a
// count, so that the tag times follow the sum's own rounding (at 24 fps: 0, 41, 83, 125, 166,
// 208, 249, 291).
#pragma once
#include <cstdint>

// One MP3 frame of 1152 samples at 44,100 Hz, in milliseconds.
constexpr double kFlvMp3FrameMs = 1152 * 1000.0 / 44100;

class FlvStreamClock {
  public:
    explicit FlvStreamClock(double stepMs) : m_step(stepMs) {}
    // The current time truncated to whole milliseconds (modulo 2^32), then one step on.
    uint32_t Take() {
        const uint32_t t = uint32_t(uint64_t(m_next));
        m_next += m_step;
        return t;
    }
    double Step() const { return m_step; }

  private:
    double m_next = 0.0;
    double m_step;
};
