#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "VideoEncoder/h263_row_pool.h"

namespace {
struct Record {
    std::vector<std::atomic<int>> prepared;
    std::vector<int> written;
    std::vector<int> byWorker;
    bool inOrder = true;
    explicit Record(int units) : prepared(size_t(units)), byWorker(8, 0) {}
};

// Pictures back to back keep the workers spinning between them; pictures that come slower than
// the workers spin make them sleep and be woken, and look again for fast pictures now and then.
struct PoolCase {
    const char* name;
    int threads;
    int pictures;
    std::chrono::microseconds gap;
};

const PoolCase kPoolCases[] = {
    {"OneThread", 1, 200, std::chrono::microseconds(0)},
    {"TwoThreadsBackToBack", 2, 200, std::chrono::microseconds(0)},
    {"FiveThreadsBackToBack", 5, 200, std::chrono::microseconds(0)},
    {"FiveThreadsSlowPictures", 5, 60, std::chrono::microseconds(300)},
};

class RowPoolCases : public testing::TestWithParam<PoolCase> {};
} // namespace

TEST_P(RowPoolCases, PreparesEveryUnitOnceAndWritesThemInOrder) {
    const PoolCase& c = GetParam();
    {
        const int threads = c.threads;
        RowPool pool(threads, 100);
        EXPECT_EQ(pool.threads(), threads);
        for (int picture = 0; picture < c.pictures; ++picture) {
            if (c.gap.count()) std::this_thread::sleep_for(c.gap);
            int units = 1 + picture % 100;
            Record run(units);
            pool.run(
                units,
                [](void* c, int unit, int worker) {
                    Record* r = static_cast<Record*>(c);
                    r->prepared[size_t(unit)].fetch_add(1);
                    __atomic_fetch_add(&r->byWorker[size_t(worker)], 1, __ATOMIC_RELAXED);
                },
                [](void* c, int unit) {
                    Record* r = static_cast<Record*>(c);
                    // Prepared before it is written, and written in order.
                    if (r->prepared[size_t(unit)].load() != 1 || int(r->written.size()) != unit)
                        r->inOrder = false;
                    r->written.push_back(unit);
                },
                &run);
            ASSERT_TRUE(run.inOrder) << threads << " threads, picture " << picture;
            ASSERT_EQ(int(run.written.size()), units);
            for (auto& p : run.prepared)
                ASSERT_EQ(p.load(), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, RowPoolCases, testing::ValuesIn(kPoolCases),
                         [](const testing::TestParamInfo<PoolCase>& i) { return std::string(i.param.name); });
