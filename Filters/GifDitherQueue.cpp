/*
 * Runs a ring of frame slots between one calling thread and the workers. The caller fills the slot
 * from Next and then calls Submit; workers claim slots in order but may finish out of order, and
 * TakeFinished hands them back from the head only. The counters only rise, with m_head <= m_claim
 * <= m_tail, and pick a slot by their remainder.
 */
#include "Filters/GifDitherQueue.h"

#include "Filters/GifDither.h"

#include <exception>

// At least one slot, since the ring divides by the slot count.
GifDitherQueue::GifDitherQueue(int threads, int slots)
    : m_threads(threads), m_slots(size_t(slots < 1 ? 1 : slots)) {}

GifDitherQueue::~GifDitherQueue() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Workers leave without claiming what is still queued, so a caller that wants those frames
        // must Drain first.
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void GifDitherQueue::Dither(Frame& f) {
    const int stride = f.width * 4;
    if (f.quality == 0)
        DitherToPalette(f.pixels.data(), f.width, f.height, 4, stride, f.indices, f.width, true, nullptr, 0);
    else
        DitherToPaletteHQ(f.pixels.data(), f.width, f.height, 4, stride, f.indices, f.width, nullptr, 0);
}

void GifDitherQueue::Work() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_queued.wait(hold, [&] { return m_stop || m_claim < m_tail; });
        if (m_stop) return;
        Slot& slot = m_slots[m_claim++ % m_slots.size()];
        slot.state = kWorking;
        // Dithering runs outside the lock, or the workers would take turns instead of running side
        // by side.
        hold.unlock();
        Dither(slot.frame);
        hold.lock();
        slot.state = kDone;
        m_done.notify_all();
    }
}

// With wait it takes one frame; without, it takes finished frames up to the first unfinished one.
// If frame 1 is done before frame 0, neither is taken yet.
void GifDitherQueue::TakeFinished(const TakeFn& take, bool wait) {
    std::unique_lock<std::mutex> hold(m_lock);
    while (m_head < m_tail) {
        Slot& slot = m_slots[m_head % m_slots.size()];
        if (slot.state != kDone) {
            if (!wait) return;
            m_done.wait(hold, [&] { return slot.state == kDone; });
        }
        // The slot stays busy until its frame is taken; the workers touch only other slots.
        hold.unlock();
        take(slot.frame);
        hold.lock();
        slot.state = kFree;
        ++m_head;
        if (wait) return; // one frame: a slot is free again
    }
}

GifDitherQueue::Frame& GifDitherQueue::Next(const TakeFn& take) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The slot at the tail is out of the workers' reach until Submit raises m_tail, so the
        // caller can fill it unlocked.
        if (m_tail - m_head < m_slots.size()) return m_slots[m_tail % m_slots.size()].frame;
    }
    TakeFinished(take, true);
    return m_slots[m_tail % m_slots.size()].frame;
}

void GifDitherQueue::Submit(const TakeFn& take) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_workers.empty() && m_threads > 0) {
            try {
                for (int t = 0; t < m_threads; ++t)
                    m_workers.emplace_back([this] { Work(); });
            } catch (const std::exception&) {
                // Fewer workers than asked, or none: the frames still get done.
            }
        }
        if (!m_workers.empty()) {
            m_slots[m_tail % m_slots.size()].state = kQueued;
            ++m_tail;
            queued = true;
        }
    }
    if (!queued) { // no workers: dithered here, after every frame before it
        Drain(take);
        Frame& f = m_slots[m_tail % m_slots.size()].frame;
        Dither(f);
        take(f);
        return;
    }
    // If every worker is busy the wake-up is not missed: each checks m_claim against m_tail before
    // it sleeps.
    m_queued.notify_one();
    TakeFinished(take, false);
}

void GifDitherQueue::Drain(const TakeFn& take) {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_head == m_tail) return;
        }
        TakeFinished(take, true);
    }
}
