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
        // Video waits for the sound to cover it even while that sound waits its own turn: were it
        // to pass, it could reach its end first and stop the sound short. The sound never waits
        // for video that waits, so the two never wait for each other.
        if (me.video && other.reached < stop) return false;
        if (!me.video && !other.waiting && other.reached + m_soundLead < start) return false;
    }
    return true;
}

bool StreamPacer::WaitTurn(int stream, int64_t start, int64_t stop) {
    std::unique_lock<std::mutex> g(m_lock);
    if (stream < 0 || size_t(stream) >= m_streams.size()) return !m_cancelled;
    Entry& me = m_streams[size_t(stream)];
    me.waiting = true;
    m_changed.notify_all(); // a stream held back by this one may go now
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

int64_t StreamPacer::SoundLimit() const {
    std::lock_guard<std::mutex> g(m_lock);
    bool anyVideo = false, running = false;
    int64_t furthest = 0, slowest = INT64_MAX;
    for (const Entry& e : m_streams) {
        if (!e.video) continue;
        anyVideo = true;
        furthest = std::max(furthest, e.reached);
        if (!e.ended) {
            running = true;
            slowest = std::min(slowest, e.reached);
        }
    }
    if (!anyVideo) return INT64_MAX;
    return running ? slowest : furthest;
}

bool StreamPacer::SoundLimitIsFinal() const {
    std::lock_guard<std::mutex> g(m_lock);
    bool anyVideo = false;
    for (const Entry& e : m_streams) {
        if (!e.video) continue;
        if (!e.ended) return false;
        anyVideo = true;
    }
    return anyVideo;
}

bool StreamPacer::IsWaiting(int stream) const {
    std::lock_guard<std::mutex> g(m_lock);
    return stream >= 0 && size_t(stream) < m_streams.size() && m_streams[size_t(stream)].waiting;
}
