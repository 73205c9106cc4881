/*
 * Blocks an input's thread while its side is full and the other side can still catch up. One mutex
 * guards the state, and a change wakes the waiter, which then tests the whole condition again.
 * Arrivals are counted so that a slow side can be told from one that has stopped.
 */
#include "GenericDShow/Mux/MuxInputGate.h"

void MuxInputGate::Arrived(MuxSide side) {
    std::lock_guard<std::mutex> g(m_lock);
    Side& s = m_sides[Index(side)];
    ++s.arrivals;
    s.lastThread = std::this_thread::get_id();
    m_changed.notify_all();
}

void MuxInputGate::Publish(bool videoFull, bool audioFull, bool outputConnected) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_sides[0].full == videoFull && m_sides[1].full == audioFull && m_connected == outputConnected)
        return;
    m_sides[0].full = videoFull;
    m_sides[1].full = audioFull;
    m_connected = outputConnected;
    m_changed.notify_all();
}

void MuxInputGate::Ended(MuxSide side) {
    std::lock_guard<std::mutex> g(m_lock);
    m_sides[Index(side)].ended = true;
    m_changed.notify_all();
}

void MuxInputGate::SetFlushing(MuxSide side, bool flushing) {
    std::lock_guard<std::mutex> g(m_lock);
    m_sides[Index(side)].flushing = flushing;
    m_changed.notify_all();
}

void MuxInputGate::SetStreaming(bool streaming) {
    std::lock_guard<std::mutex> g(m_lock);
    if (streaming && !m_streaming)
        for (Side& s : m_sides)
            s.stalled = false;
    m_streaming = streaming;
    m_changed.notify_all();
}

// Called with m_lock held, by the thread that would wait, since its id is compared with the other
// side's last one. The test of o.waiting keeps the two inputs from waiting for each other.
bool MuxInputGate::MustWaitLocked(int i) const {
    const Side& s = m_sides[i];
    const Side& o = m_sides[1 - i];
    return m_streaming && m_connected && s.full && !s.stalled && !s.flushing && !s.ended && !o.full &&
           !o.waiting && !o.ended && !o.flushing && o.arrivals > 0 &&
           o.lastThread != std::this_thread::get_id();
}

void MuxInputGate::WaitForRoom(MuxSide side) {
    const int i = Index(side);
    std::unique_lock<std::mutex> g(m_lock);
    if (!MustWaitLocked(i)) return;
    Side& s = m_sides[i];
    s.waiting = true;
    m_changed.notify_all();
    uint64_t seen = m_sides[1 - i].arrivals;
    auto deadline = std::chrono::steady_clock::now() + m_stallLimit;
    while (MustWaitLocked(i)) {
        // A wake-up before the deadline only repeats the test and does not extend the deadline.
        if (m_changed.wait_until(g, deadline) != std::cv_status::timeout) continue;
        // The state may have changed just as the time ran out; that is no stall.
        if (!MustWaitLocked(i)) break;
        const uint64_t now = m_sides[1 - i].arrivals;
        if (now == seen) {
            s.stalled = true; // the other side is not coming from another thread: stop waiting
            break;
        }
        // Progress earns a new full limit: with 2000 ms and 10, 12 and 12 arrivals at 0, 2000 and
        // 4000 ms, the wait goes on at 2000 and stalls at 4000.
        seen = now;
        deadline = std::chrono::steady_clock::now() + m_stallLimit;
    }
    s.waiting = false;
    m_changed.notify_all();
}

bool MuxInputGate::Waiting(MuxSide side) const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sides[Index(side)].waiting;
}

bool MuxInputGate::Stalled(MuxSide side) const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sides[Index(side)].stalled;
}

void MuxInputGate::SetStallLimit(std::chrono::milliseconds limit) {
    std::lock_guard<std::mutex> g(m_lock);
    m_stallLimit = limit;
    m_changed.notify_all();
}
