/*
 * Keeps a tag's body in malloc memory, freed with the object.
 */
#include "SWFMux/SwfTagBuffer.h"

#include <cstdlib>

SwfTagBuffer::SwfTagBuffer(uint32_t size) {
    tag.data = static_cast<U8*>(std::malloc(size));
    tag.memsize = tag.data ? size : 0;
}

SwfTagBuffer::~SwfTagBuffer() {
    std::free(tag.data);
}
