#include <gtest/gtest.h>

#include <atomic>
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
} // namespace

TEST(RowPool, PreparesEveryUnitOnceAndWritesThemInOrder) {
    for (int threads : {1, 2, 5}) {
        RowPool pool(threads, 100);
        EXPECT_EQ(pool.threads(), threads);
        for (int picture = 0; picture < 200; ++picture) {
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
