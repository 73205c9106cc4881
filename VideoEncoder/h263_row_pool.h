// Worker threads that prepare the units of work of a picture (runs of macroblocks, "rows" here),
// with the calling thread taking its share; the calling thread then writes them in order. The
// threads are started once, with the pool, woken once per picture and sleep between pictures
// (nothing spins); a picture costs no allocation.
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

    int threads() const { return int(m_workers.size()) + 1; }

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
    void work(int worker);
    bool prepareNext(const Job& job, int worker); // prepares one unclaimed row; false when none is left

    std::vector<std::thread> m_workers;
    int m_maxRows;
    std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    Job m_job;                        // under m_lock; each worker takes a copy
    bool m_stop = false;              // under m_lock
    std::atomic<uint64_t> m_claim{0}; // the current generation (high half) and its next row
    // Per row, the generation of the picture for which it was last prepared.
    std::unique_ptr<std::atomic<unsigned>[]> m_done;
    std::atomic<int> m_waitingFor{-1}; // the row the calling thread sleeps for, or -1
};
