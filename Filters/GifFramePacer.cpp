#include "Filters/GifFramePacer.h"

#include <cstdint>

bool GifFramePacer::SetFps(int fps) {
    if (fps < 1 || fps > kMaxFps) return false;
    m_duration = int64_t(int32_t(kSecond) / fps);
    return true;
}

bool GifFramePacer::Due(int64_t end) const {
    // Held at the type's limit rather than wrapping for end times near it.
    const int64_t due = m_lastEnd > INT64_MAX - m_duration ? INT64_MAX : m_lastEnd + m_duration;
    return end >= due;
}

bool GifFramePacer::Take(int64_t end) {
    if (!Due(end)) return false;
    m_lastEnd = end;
    return true;
}
