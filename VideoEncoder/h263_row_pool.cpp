#include "VideoEncoder/h263_row_pool.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
uint64_t claimWord(unsigned generation, int row) {
    return uint64_t(generation) << 32 | uint32_t(row);
}

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// How long a worker looks for the next picture before it sleeps, and how long the calling thread
// looks for the next row to write: about the time a sleeping thread takes to wake.
constexpr std::chrono::microseconds kSpin(40);
// A worker that had to sleep spins again only every so many pictures, to find whether pictures
// come fast again.
constexpr unsigned kProbeEvery = 16;
} // namespace

RowPool::RowPool(int threads, int maxRows)
    : m_threads(threads > 1 ? threads : 1), m_maxRows(maxRows), m_bands(new Band[size_t(m_threads)]),
      m_done(new std::atomic<unsigned>[size_t(maxRows > 0 ? maxRows : 1)]) {
    for (int r = 0; r < maxRows; ++r)
        m_done[size_t(r)].store(0, std::memory_order_relaxed);
    for (int w = 1; w < m_threads; ++w)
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

int RowPool::bandStart(int band, int rows) const {
    return int(int64_t(rows) * band / m_threads);
}

bool RowPool::prepareFromBand(const Job& job, int band, int worker) {
    std::atomic<uint64_t>& claim = m_bands[size_t(band)].claim;
    const int end = bandStart(band + 1, job.rows);
    uint64_t word = claim.load(std::memory_order_relaxed);
    int row;
    do {
        if (word >> 32 != job.generation) return false;
        row = int(uint32_t(word));
        if (row >= end) return false;
    } while (!claim.compare_exchange_weak(word, word + 1, std::memory_order_relaxed));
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

bool RowPool::prepareNext(const Job& job, int worker) {
    for (int i = 0; i < m_threads; ++i) {
        int band = worker + i;
        if (band >= m_threads) band -= m_threads;
        if (prepareFromBand(job, band, worker)) return true;
    }
    return false;
}

// Spins for a new picture for a little while; true when one came.
bool RowPool::waitForJob(unsigned seen) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 0;; ++i) {
        if (m_published.load(std::memory_order_acquire) != seen) return true;
        cpuRelax();
        if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) return false;
    }
}

void RowPool::work(int worker) {
    unsigned seen = 0, slept = 0; // slept: pictures since one came while this worker spun
    for (;;) {
        const bool spin = slept % kProbeEvery == 0;
        slept = spin && waitForJob(seen) ? 0 : slept + 1;
        Job job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            if (!m_stop && m_job.generation == seen) {
                ++m_sleepers;
                m_wake.wait(hold, [&] { return m_stop || m_job.generation != seen; });
                --m_sleepers;
            }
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
    bool sleepers;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_job = Job{rows, m_job.generation + 1, prepare, context};
        job = m_job;
        for (int b = 0; b < m_threads; ++b)
            m_bands[size_t(b)].claim.store(claimWord(job.generation, bandStart(b, rows)),
                                           std::memory_order_relaxed);
        m_published.store(job.generation, std::memory_order_release);
        sleepers = m_sleepers > 0;
    }
    if (sleepers) m_wake.notify_all(); // at most once per picture
    for (int next = 0; next < rows;) {
        if (m_done[size_t(next)].load(std::memory_order_acquire) == job.generation) {
            write(context, next++);
            continue;
        }
        if (prepareNext(job, 0)) continue;
        // Every row is taken and the next one to write is still being prepared elsewhere: look
        // for it a little while, then sleep until it is ready. Workers that have not woken by
        // then find nothing left to take.
        const auto until = std::chrono::steady_clock::now() + kSpin;
        bool ready = false;
        for (int i = 0; !ready; ++i) {
            ready = m_done[size_t(next)].load(std::memory_order_acquire) == job.generation;
            if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) break;
            cpuRelax();
        }
        if (ready) continue;
        std::unique_lock<std::mutex> hold(m_lock);
        m_waitingFor.store(next);
        m_idle.wait(hold, [&] { return m_done[size_t(next)].load() == job.generation; });
        m_waitingFor.store(-1);
    }
}
