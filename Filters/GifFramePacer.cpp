#include "Filters/GifFramePacer.h"

#include <algorithm>
#include <cstdint>

namespace {

typedef __int128 Wide; // a time by a rate does not fit in 64 bits near the type's limits

int64_t CeilDiv(Wide a, Wide b) {
    const Wide q = a / b;
    return int64_t(q * b < a ? q + 1 : q);
}

// The time of tick k, rounded to hundredths (halves up): 100 k / fps.
int64_t TickHundredths(int64_t k, int fps) {
    return int64_t((Wide(200) * k + fps) / (Wide(2) * fps));
}

// The first tick whose rounded time is at least h hundredths (h >= 1).
int64_t FirstTickAt(int64_t h, int fps) {
    return CeilDiv(Wide(fps) * (Wide(2) * h - 1), 200);
}

} // namespace

bool GifFramePacer::SetFps(int fps) {
    if (fps < 1 || fps > kMaxFps) return false;
    m_fps = fps;
    return true;
}

bool GifFramePacer::Take(int64_t start, int64_t end) {
    if (!m_started) {
        // A frame that lasts no time shows at no tick.
        if (end <= start) return false;
        m_origin = start;
        m_started = true;
    }
    if (end <= m_origin) return false;
    const Wide fromOrigin = Wide(end) - m_origin;
    m_end = std::max(m_end, int64_t(std::min<Wide>(fromOrigin, INT64_MAX / 2)));
    // The ticks this frame passes end at the first that lies at or after its end.
    const int64_t passed = CeilDiv(fromOrigin * m_fps, kSecond);
    if (passed <= m_next) return false;
    // Not before the frame starts: the ticks of a gap in the stream find the frame before still on
    // show.
    int64_t tick = std::max(m_next, CeilDiv((Wide(start) - m_origin) * m_fps, kSecond));
    if (m_taken) tick = std::max(tick, FirstTickAt(m_shownAt + kMinDelay, m_fps));
    m_next = passed;
    if (tick >= passed) return false;
    m_shownAt = TickHundredths(tick, m_fps);
    m_taken = true;
    m_lastEnd = end;
    return true;
}

int64_t GifFramePacer::EndAt() const {
    return (m_end + kSecond / 200) / (kSecond / 100);
}
