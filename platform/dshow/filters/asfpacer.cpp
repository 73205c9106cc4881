#include "dshow/filters/asfpacer.h"

#include <algorithm>

void StreamPacer::Reset(const std::vector<bool>& isVideo) {
    std::lock_guard<std::mutex> g(m_lock);
    m_streams.assign(isVideo.size(), Entry{});
    for (size_t i = 0; i < isVideo.size(); ++i)
        m_streams[i].video = isVideo[i];
    m_cancelled = false;
}

bool StreamPacer::MayGo(int stream, int64_t start, int64_t stop) const {
    const Entry& me = m_streams[size_t(stream)];
    for (const Entry& other : m_streams) {
        if (&other == &me || other.ended || other.video == me.video) continue;
        if (!me.video && other.reached < stop) return false;
        if (me.video && !other.waiting && other.reached + m_videoLead < start) return false;
    }
    return true;
}

bool StreamPacer::WaitTurn(int stream, int64_t start, int64_t stop) {
    std::unique_lock<std::mutex> g(m_lock);
    if (stream < 0 || size_t(stream) >= m_streams.size()) return !m_cancelled;
    Entry& me = m_streams[size_t(stream)];
    me.waiting = true;
    m_changed.notify_all(); // a video stream held back by this one may go now
    m_changed.wait(g, [&] { return m_cancelled || MayGo(stream, start, stop); });
    me.waiting = false;
    return !m_cancelled;
}

void StreamPacer::Advance(int stream, int64_t reached) {
    std::lock_guard<std::mutex> g(m_lock);
    if (stream < 0 || size_t(stream) >= m_streams.size()) return;
    Entry& me = m_streams[size_t(stream)];
    me.reached = std::max(me.reached, reached);
    m_changed.notify_all();
}

void StreamPacer::End(int stream) {
    std::lock_guard<std::mutex> g(m_lock);
    if (stream < 0 || size_t(stream) >= m_streams.size()) return;
    m_streams[size_t(stream)].ended = true;
    m_changed.notify_all();
}

void StreamPacer::Cancel() {
    std::lock_guard<std::mutex> g(m_lock);
    m_cancelled = true;
    m_changed.notify_all();
}

int64_t StreamPacer::AudioLimit() const {
    std::lock_guard<std::mutex> g(m_lock);
    bool anyVideo = false;
    int64_t furthest = 0;
    for (const Entry& e : m_streams) {
        if (!e.video) continue;
        if (!e.ended) return INT64_MAX;
        anyVideo = true;
        furthest = std::max(furthest, e.reached);
    }
    return anyVideo ? furthest : INT64_MAX;
}
