// How far one input of a multiplexer may run ahead of the other. Units of the input that is
// ahead wait in the logic's queues until the other input catches up; unbounded, a long export
// would keep the whole of its sound in memory. As an upstream filter waits for a free buffer of
// a downstream allocator, a pin whose side holds its bound waits here, after its arrival and
// outside every lock of the filter, until the other side has caught up.
//
// A wait is only worth it when the other side's units come from another thread. It is not
// entered when the other side has not arrived yet or last arrived on the waiting thread (a host
// that delivers both pins from one thread would otherwise wait for itself), and it ends when the
// other side catches up, ends its stream, either side flushes, the filter stops, the output is
// disconnected, or the other side makes no arrival for the stall limit. After a stall the side
// stops waiting until the filter streams again: it is then queued without a bound, which costs
// memory but never the export.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "GenericDShow/Mux/MuxLogic.h"

class MuxInputGate {
  public:
    static constexpr std::chrono::milliseconds kDefaultStallLimit{2000};

    // An arrival on side, from the calling thread.
    void Arrived(MuxSide side);
    // Whether each side holds its bound of units waiting for the other, and whether the output
    // is connected (without it nothing leaves the queues).
    void Publish(bool videoFull, bool audioFull, bool outputConnected);
    void Ended(MuxSide side);
    void SetFlushing(MuxSide side, bool flushing);
    // Streaming from pause to stop; the start of streaming forgets the stalls of the last run.
    void SetStreaming(bool streaming);

    // Waits while side must wait (see above). The caller holds no lock of the filter.
    void WaitForRoom(MuxSide side);

    // Whether a thread waits on side now.
    bool Waiting(MuxSide side) const;
    // Whether side stopped waiting after a stall in this run.
    bool Stalled(MuxSide side) const;
    void SetStallLimit(std::chrono::milliseconds limit);

  private:
    struct Side {
        bool full = false;
        bool ended = false;
        bool flushing = false;
        bool waiting = false;
        bool stalled = false;
        uint64_t arrivals = 0;
        std::thread::id lastThread;
    };
    static int Index(MuxSide side) { return side == MuxSide::Video ? 0 : 1; }
    bool MustWaitLocked(int s) const;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    Side m_sides[2];
    bool m_streaming = false;
    bool m_connected = false;
    std::chrono::milliseconds m_stallLimit = kDefaultStallLimit;
};
