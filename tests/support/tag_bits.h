// A TAG that frees its buffer, and its written bits as a text of '0' and '1'.
#pragma once
#include <cstdlib>
#include <string>

#include "rfxswf/rfxswf.h"

struct OwnedTag : TAG {
    OwnedTag() : TAG{} {}
    ~OwnedTag() { std::free(data); }
    OwnedTag(const OwnedTag&) = delete;
    OwnedTag& operator=(const OwnedTag&) = delete;
    // The number of bits written: whole bytes less the free bits of the last one.
    size_t bitCount() const {
        if (!len) return 0;
        int free = 0;
        for (unsigned m = writeBit; m; m >>= 1)
            ++free;
        return size_t(len) * 8 - size_t(free);
    }
    std::string bits() const {
        std::string s;
        for (size_t i = 0; i < bitCount(); ++i)
            s += (data[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
        return s;
    }
};
