#include "VideoEncoder/h263_row_pool.h"

RowPool::RowPool(int threads, int maxRows)
    : m_ready(new std::atomic<unsigned>[size_t(maxRows)]), m_maxRows(maxRows) {
    for (int r = 0; r < maxRows; ++r)
        m_ready[r].store(0);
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
    int row = m_next.fetch_add(1, std::memory_order_relaxed);
    if (row >= job.rows) return false;
    job.prepare(job.context, row, worker);
    m_ready[row].store(job.generation, std::memory_order_release);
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
        bool last;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            last = --m_pending == 0;
        }
        if (last) m_idle.notify_one();
    }
}

void RowPool::run(int rows, PrepareFn prepare, WriteFn write, void* context) {
    if (rows > m_maxRows) rows = m_maxRows;
    Job job;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        unsigned generation = m_job.generation + 1;
        if (generation == 0) { // wrapped: 0 marks rows never prepared
            for (int r = 0; r < m_maxRows; ++r)
                m_ready[r].store(0);
            generation = 1;
        }
        m_job = Job{rows, generation, prepare, context};
        job = m_job;
        m_next.store(0, std::memory_order_relaxed);
        m_pending = int(m_workers.size());
    }
    m_wake.notify_all();
    for (int row = 0; row < rows; ++row) {
        while (m_ready[row].load(std::memory_order_acquire) != job.generation)
            if (!prepareNext(job, 0)) std::this_thread::yield();
        write(context, row);
    }
    // Every worker has seen this picture and left it before the next one is set up.
    std::unique_lock<std::mutex> hold(m_lock);
    m_idle.wait(hold, [&] { return m_pending == 0; });
}
