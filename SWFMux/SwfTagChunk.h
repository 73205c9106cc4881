// What every tag builder of the multiplexer shares: a tag buffer allocated once and reused,
// appending bytes of any length to a tag body, and turning a built tag into a queue chunk with
// its record header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SWFMux/SwfMuxChunk.h"
#include "SWFMux/SwfTagBuffer.h"
#include "rfxswf/rfxswf.h"

// Appends n bytes to the tag, growing its buffer; false when it cannot grow.
bool AppendToTag(TAG* tag, const uint8_t* bytes, size_t n);
// The tag's record header (by its id and length) and body, joined into one chunk.
SwfMuxChunk TagToChunk(const TAG& tag);
