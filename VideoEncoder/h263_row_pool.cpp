#include "VideoEncoder/h263_row_pool.h"

namespace {
uint64_t claimWord(unsigned generation, int row) {
    return uint64_t(generation) << 32 | uint32_t(row);
}
} // namespace

RowPool::RowPool(int threads, int maxRows)
    : m_maxRows(maxRows), m_done(new std::atomic<unsigned>[size_t(maxRows > 0 ? maxRows : 1)]) {
    for (int r = 0; r < maxRows; ++r)
        m_done[size_t(r)].store(0, std::memory_order_relaxed);
    for (int w = 1; w < threads; ++w)
        m_workers.emplace_back([this, w] { work(w); });
}

RowPool::~RowPool() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

bool RowPool::prepareNext(const Job& job, int worker) {
    // The claim word holds the picture's generation beside the next row, so that a worker that
    // wakes late, with an earlier picture's job, claims nothing of the current one.
    uint64_t word = m_claim.load(std::memory_order_relaxed);
    int row;
    do {
        if (word >> 32 != job.generation) return false;
        row = int(uint32_t(word));
        if (row >= job.rows) return false;
    } while (!m_claim.compare_exchange_weak(word, word + 1, std::memory_order_relaxed));
    job.prepare(job.context, row, worker);
    // Both this store and the load after it, and the calling thread's store of m_waitingFor and
    // its load of the flag, are sequentially consistent: one of the two threads sees the other's.
    m_done[size_t(row)].store(job.generation);
    if (m_waitingFor.load() == row) {
        std::lock_guard<std::mutex> hold(m_lock); // so that the waiting thread cannot miss it
        m_idle.notify_one();
    }
    return true;
}

void RowPool::work(int worker) {
    unsigned seen = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [&] { return m_stop || m_job.generation != seen; });
            if (m_stop) return;
            job = m_job;
            seen = job.generation;
        }
        while (prepareNext(job, worker)) {
        }
    }
}

void RowPool::run(int rows, PrepareFn prepare, WriteFn write, void* context) {
    if (rows > m_maxRows) rows = m_maxRows;
    if (rows <= 0) return;
    Job job;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_job = Job{rows, m_job.generation + 1, prepare, context};
        job = m_job;
        m_claim.store(claimWord(job.generation, 0), std::memory_order_release);
    }
    m_wake.notify_all(); // once per picture
    for (int next = 0; next < rows;) {
        if (m_done[size_t(next)].load(std::memory_order_acquire) == job.generation) {
            write(context, next++);
            continue;
        }
        if (prepareNext(job, 0)) continue;
        // Every row is taken and the next one to write is still being prepared elsewhere: sleep
        // until it is. Workers that have not woken by then find nothing left to take.
        std::unique_lock<std::mutex> hold(m_lock);
        m_waitingFor.store(next);
        m_idle.wait(hold, [&] { return m_done[size_t(next)].load() == job.generation; });
        m_waitingFor.store(-1);
    }
}
