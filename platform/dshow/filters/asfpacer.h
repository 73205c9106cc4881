// Keeps the streams of one file in step while they arrive on threads of their own, so that the
// muxer never holds more than a moment of one stream waiting for another:
//
// - an audio piece [start, stop) waits until every running video stream has reached stop, so
//   that sound is written only as far as the pictures go and can be cut where the video ends;
// - a video piece starting at `start` waits while a running audio stream that is not itself
//   waiting lags more than the allowance behind it.
//
// Whichever stream is behind always goes on, so the two never wait for each other. Times are in
// 100-ns units.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class StreamPacer {
  public:
    explicit StreamPacer(int64_t videoLead = 10000000) : m_videoLead(videoLead) {}

    // A new run: the streams in file order (true for video), none ended, none started.
    void Reset(const std::vector<bool>& isVideo);
    // Waits for the stream's turn to write [start, stop); false once cancelled.
    bool WaitTurn(int stream, int64_t start, int64_t stop);
    // The stream has written up to `reached`.
    void Advance(int stream, int64_t reached);
    // The stream will write no more.
    void End(int stream);
    // Wakes every waiter; WaitTurn answers false until the next Reset.
    void Cancel();

    // Where the sound must stop: the furthest any video stream reached once every video stream
    // has ended; INT64_MAX while one still runs or when there is none.
    int64_t AudioLimit() const;

  private:
    struct Entry {
        bool video = false;
        bool ended = false;
        bool waiting = false;
        int64_t reached = 0;
    };
    bool MayGo(int stream, int64_t start, int64_t stop) const;

    const int64_t m_videoLead;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_streams;
    bool m_cancelled = false;
};
