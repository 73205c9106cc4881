#include "VideoEncoder/h263_row_pool.h"

namespace {
uint64_t claimWord(unsigned generation, int row) {
    return uint64_t(generation) << 32 | uint32_t(row);
}
} // namespace

RowPool::RowPool(int threads, int maxRows) : m_maxRows(maxRows) {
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
    if (m_finished.fetch_add(1, std::memory_order_acq_rel) + 1 == job.rows) {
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
        m_finished.store(0, std::memory_order_relaxed);
        m_claim.store(claimWord(job.generation, 0), std::memory_order_release);
    }
    m_wake.notify_all(); // once per picture
    while (prepareNext(job, 0)) {
    }
    {
        // The rows other threads took are finished before they are written; the wait sleeps.
        // Workers that have not woken by then find nothing left to take.
        std::unique_lock<std::mutex> hold(m_lock);
        m_idle.wait(hold, [&] { return m_finished.load(std::memory_order_acquire) == rows; });
    }
    for (int row = 0; row < rows; ++row)
        write(context, row);
}
