/*
 * Implements a byte block with a single owner: the length and copy constructors delegate to the
 * one that joins header and body in one allocation, and moves hand the block over, leaving the
 * source with length 0.
 */
#include "SWFMux/SwfMuxChunk.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {
// A missing source range reads as zeros rather than through a null pointer.
uint32_t joinedLength(uint32_t a, uint32_t b) {
    // The sum is checked in 64 bits because in 32 bits 0xFFFFFFFF + 1 would wrap to 0, and the
    // copies would overrun the buffer.
    if (uint64_t(a) + b > UINT32_MAX) throw std::length_error("SwfMuxChunk longer than 4 GiB");
    return a + b;
}

void copyIn(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (!n) return;
    if (from)
        std::memcpy(to, from, n);
    else
        std::memset(to, 0, n);
}
} // namespace

SwfMuxChunk::SwfMuxChunk(const uint8_t* header, uint32_t headerLength, const uint8_t* body,
                         uint32_t bodyLength)
    : m_nLength(joinedLength(headerLength, bodyLength)) {
    m_pData.reset(new uint8_t[m_nLength]);
    copyIn(m_pData.get(), header, headerLength);
    copyIn(m_pData.get() + headerLength, body, bodyLength);
}

SwfMuxChunk::SwfMuxChunk(uint32_t length, const uint8_t* bytes) : SwfMuxChunk(nullptr, 0, bytes, length) {}

SwfMuxChunk::SwfMuxChunk(const SwfMuxChunk& other) : SwfMuxChunk(other.m_nLength, other.Data()) {}

SwfMuxChunk& SwfMuxChunk::operator=(const SwfMuxChunk& other) {
    // The copy is completed in a temporary first, so a failed allocation leaves the target
    // unchanged.
    if (this != &other) *this = SwfMuxChunk(other);
    return *this;
}

SwfMuxChunk::SwfMuxChunk(SwfMuxChunk&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nLength(std::exchange(other.m_nLength, 0)) {}

SwfMuxChunk& SwfMuxChunk::operator=(SwfMuxChunk&& other) noexcept {
    m_pData = std::move(other.m_pData);
    m_nLength = std::exchange(other.m_nLength, 0);
    return *this;
}
