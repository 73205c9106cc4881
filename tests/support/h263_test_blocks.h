// Macroblocks for tests of the H.263 coder.
#pragma once
#include "VideoEncoder/h263_types.h"

// Every entry of all six blocks set to value.
inline block_t flatBlock(int value) {
    block_t b;
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 64; ++i)
            blockof(&b, k)[i] = value;
    return b;
}
