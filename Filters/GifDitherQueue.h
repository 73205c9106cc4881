// Frames of the GIF writer dithered on worker threads, several at a time, and handed back in the
// order they were given: a frame's dithering depends on its own pixels only. At most a fixed
// number of frames are in flight, in slots allocated once, so memory does not grow with the
// export's length. The workers start with the first frame and stop when the queue goes.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class GifDitherQueue {
  public:
    struct Frame {
        std::vector<uint8_t> pixels; // bottom row first, 4 bytes a pixel
        int width = 0, height = 0;
        int quality = 0;              // 0: the plain variant, else the accumulating one
        int64_t shownAt = 0;          // hundredths of a second from the first frame
        std::vector<uint8_t> indices; // the result: width x height indices, empty on failure
    };
    // What to do with each dithered frame, in order, on the thread that calls Submit or Drain.
    typedef std::function<void(const Frame&)> TakeFn;

    // threads below 1 dither on the calling thread, at Submit.
    GifDitherQueue(int threads, int slots);
    ~GifDitherQueue();
    GifDitherQueue(const GifDitherQueue&) = delete;
    GifDitherQueue& operator=(const GifDitherQueue&) = delete;

    // The frame that the next Submit sends; the caller fills its pixels and settings (its buffers
    // are kept from earlier frames). Waits, taking finished frames, while every slot is busy.
    Frame& Next(const TakeFn& take);
    // Sends the frame Next gave, then takes the frames finished so far.
    void Submit(const TakeFn& take);
    // Takes every frame still in flight, waiting for each in turn.
    void Drain(const TakeFn& take);

  private:
    enum State { kFree, kQueued, kWorking, kDone };
    struct Slot {
        Frame frame;
        State state = kFree;
    };
    void Work();
    static void Dither(Frame& f);
    void TakeFinished(const TakeFn& take, bool wait);

    const int m_threads;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_queued, m_done;
    size_t m_head = 0;  // the oldest frame in flight
    size_t m_tail = 0;  // the next frame to send
    size_t m_claim = 0; // the next queued frame for a worker
    bool m_stop = false;
};
