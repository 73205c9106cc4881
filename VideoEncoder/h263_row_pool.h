// Worker threads that prepare the units of work of a picture (runs of macroblocks, "rows" here),
// with the calling thread taking its share; the calling thread then writes them in order. The
// threads are started once, with the pool; a picture costs no allocation.
//
// Each thread owns a band of the rows (the same band picture after picture, so the rows it reads
// and writes stay in its own cache) and takes the other bands' rows only when its own band is
// done. Between pictures a worker spins a little while before it sleeps, as long as pictures keep
// coming within that time; when they come slower it sleeps at once.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RowPool {
  public:
    // prepare(context, row, worker) for worker 0 (the calling thread) .. threads - 1;
    // write(context, row) on the calling thread only.
    typedef void (*PrepareFn)(void* context, int row, int worker);
    typedef void (*WriteFn)(void* context, int row);

    RowPool(int threads, int maxRows);
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    int threads() const { return m_threads; }

    // Prepares every row of 0 .. rows - 1 once, on any thread, and writes each on the calling
    // thread in row order as soon as it is prepared (the calling thread prepares rows too while
    // the next one to write is not ready). Returns when all rows are written and no worker
    // touches the picture any more.
    void run(int rows, PrepareFn prepare, WriteFn write, void* context);

  private:
    // The picture being coded.
    struct Job {
        int rows = 0;
        unsigned generation = 0;
        PrepareFn prepare = nullptr;
        void* context = nullptr;
    };
    // A band's claim word: the picture's generation (high half) beside the band's next row, so
    // that a worker that wakes late, with an earlier picture's job, claims nothing of the current
    // one. One cache line each: the bands' owners claim at the same time.
    struct alignas(64) Band {
        std::atomic<uint64_t> claim{0};
    };
    void work(int worker);
    int bandStart(int band, int rows) const;
    // Prepares one unclaimed row, of the worker's own band first; false when none is left.
    bool prepareNext(const Job& job, int worker);
    bool prepareFromBand(const Job& job, int band, int worker);
    bool waitForJob(unsigned seen);

    int m_threads;
    int m_maxRows;
    std::vector<std::thread> m_workers;
    std::unique_ptr<Band[]> m_bands;
    std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    Job m_job;                            // under m_lock; each worker takes a copy
    bool m_stop = false;                  // under m_lock
    int m_sleepers = 0;                   // under m_lock: workers waiting on m_wake
    std::atomic<unsigned> m_published{0}; // m_job.generation, for the spinning workers
    // Per row, the generation of the picture for which it was last prepared.
    std::unique_ptr<std::atomic<unsigned>[]> m_done;
    alignas(64) std::atomic<int> m_waitingFor{-1}; // the row the calling thread sleeps for, or -1
};
