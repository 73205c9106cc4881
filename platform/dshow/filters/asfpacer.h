// Keeps the streams of one file in step while they arrive on threads of their own, so that
// neither runs far ahead of the other and the sound can be cut where the video ends:
//
// - a video piece [start, stop) waits until every running audio stream has reached stop, so that
//   when the video ends the sound given so far covers it;
// - an audio piece [start, stop) waits while a running video stream lags more than the
//   allowance behind start.
//
// Video waits for its sound even while that sound waits, and sound never waits for video that
// waits, so the two never wait for each other. Times are in 100-ns units.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class StreamPacer {
  public:
    explicit StreamPacer(int64_t soundLead = 10000000) : m_soundLead(soundLead) {}

    // A new run: the streams in file order (true for video), none ended, none started.
    void Reset(const std::vector<bool>& isVideo);
    // Waits for the stream's turn to write [start, stop); false once cancelled.
    bool WaitTurn(int stream, int64_t start, int64_t stop);
    // The stream has written up to `reached`.
    void Advance(int stream, int64_t reached);
    // The stream will write no more.
    void End(int stream);
    // Whether the stream is waiting for its turn now.
    bool IsWaiting(int stream) const;
    // Wakes every waiter; WaitTurn answers false until the next Reset.
    void Cancel();

    // How far the sound may be written: as far as the slowest running video stream has
    // reached; once every video stream has ended, the furthest any reached (where the sound
    // stops); INT64_MAX without video.
    int64_t SoundLimit() const;
    // Whether every video stream has ended (and there is one), so the limit stays as it is.
    bool SoundLimitIsFinal() const;

  private:
    struct Entry {
        bool video = false;
        bool ended = false;
        bool waiting = false;
        int64_t reached = 0;
    };
    bool MayGo(int stream, int64_t start, int64_t stop) const;

    const int64_t m_soundLead;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_streams;
    bool m_cancelled = false;
};
