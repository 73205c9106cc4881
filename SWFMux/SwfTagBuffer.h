// A TAG of the tag library that owns its buffer, allocated once and reused for every tag built in
// it: the SWF multiplexer's tag builders and the H.263 coder's picture.
#pragma once
#include <cstdint>

#include "rfxswf/rfxswf.h"

// The buffer is allocated once with the given size; when that fails the tag starts with no buffer
// (and no recorded room), and the writers allocate it as they grow.
struct SwfTagBuffer {
    explicit SwfTagBuffer(uint32_t size);
    ~SwfTagBuffer();
    SwfTagBuffer(const SwfTagBuffer&) = delete;
    SwfTagBuffer& operator=(const SwfTagBuffer&) = delete;
    TAG tag{};
};
