// What every tag builder of the multiplexer shares: a tag buffer allocated once and reused,
// appending bytes of any length to a tag body, and turning a built tag into a queue chunk with
// its record header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SWFMux/SwfMuxChunk.h"
#include "rfxswf/rfxswf.h"

// A TAG that owns its buffer. The buffer is allocated once with the given size; when that fails
// the tag starts with no buffer (and no recorded room), and the writers allocate it as they grow.
struct SwfTagBuffer {
    explicit SwfTagBuffer(uint32_t size);
    ~SwfTagBuffer();
    SwfTagBuffer(const SwfTagBuffer&) = delete;
    SwfTagBuffer& operator=(const SwfTagBuffer&) = delete;
    TAG tag{};
};

// Appends n bytes to the tag, growing its buffer; false when it cannot grow.
bool AppendToTag(TAG* tag, const uint8_t* bytes, size_t n);
// The tag's record header (by its id and length) and body, joined into one chunk.
SwfMuxChunk TagToChunk(const TAG& tag);
