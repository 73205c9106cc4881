#include <gtest/gtest.h>

#include <random>

#include "VideoEncoder/h263_bitrun.h"
#include "support/tag_bits.h"

TEST(BitRun, GivesTheBitsOfOneWritePerField) {
    std::mt19937 rng(56);
    OwnedTag direct, gathered;
    swf_ResetTag(&direct, 61);
    swf_ResetTag(&gathered, 61);
    swf_SetBits(&direct, 5, 3); // a partial byte before the run starts
    swf_SetBits(&gathered, 5, 3);
    {
        BitRun run(&gathered);
        for (int i = 0; i < 5000; ++i) {
            int n = int(rng() % 33); // 0..32 bits, values wider than the field
            U32 v = U32(rng());
            swf_SetBits(&direct, n == 32 ? v : v & ((1u << n) - 1), n);
            run.put(v, n);
            if (i % 1000 == 999) run.flush();
        }
    }
    EXPECT_EQ(gathered.bits(), direct.bits());
    EXPECT_EQ(gathered.writeBit, direct.writeBit);
}
