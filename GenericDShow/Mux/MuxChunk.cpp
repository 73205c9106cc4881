/*
 * Builds chunks in arrays of their own by copying, joining or moving. Both joining constructors
 * check the 32-bit total before they allocate, then copy the pieces one behind the other. The
 * plain copy is a join with an empty header, the copy constructor goes through it, and copy
 * assignment ends in a move.
 */
#include "GenericDShow/Mux/MuxChunk.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {
// A missing source range reads as zeros rather than through a null pointer.
uint32_t joinedLength(uint32_t a, uint32_t b) {
    // Added in 64 bits because the 32-bit sum would wrap: 0xFFFFFFFF and 1 would give length 0,
    // and the copies would then run past the array.
    if (uint64_t(a) + b > UINT32_MAX) throw std::length_error("MuxChunk longer than 4 GiB");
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

MuxChunk::MuxChunk(const uint8_t* header, uint32_t headerLength, const uint8_t* body, uint32_t bodyLength)
    : m_nLength(joinedLength(headerLength, bodyLength)) {
    m_pData.reset(new uint8_t[m_nLength]);
    copyIn(m_pData.get(), header, headerLength);
    copyIn(m_pData.get() + headerLength, body, bodyLength);
}

MuxChunk::MuxChunk(uint32_t length, const uint8_t* bytes) : MuxChunk(nullptr, 0, bytes, length) {}

MuxChunk::MuxChunk(std::initializer_list<std::span<const uint8_t>> pieces) {
    uint64_t total = 0;
    for (const auto& piece : pieces)
        total += piece.size();
    if (total > UINT32_MAX) throw std::length_error("MuxChunk longer than 4 GiB");
    m_nLength = uint32_t(total);
    m_pData.reset(new uint8_t[m_nLength]);
    uint8_t* to = m_pData.get();
    for (const auto& piece : pieces) {
        copyIn(to, piece.data(), uint32_t(piece.size()));
        to += piece.size();
    }
}

MuxChunk::MuxChunk(uint32_t length)
    : m_pData(std::make_unique_for_overwrite<uint8_t[]>(length)), m_nLength(length) {}

MuxChunk::MuxChunk(const MuxChunk& other) : MuxChunk(other.m_nLength, other.Data()) {}

MuxChunk& MuxChunk::operator=(const MuxChunk& other) {
    // The copy is complete before the old array is replaced, so a failed allocation leaves this
    // chunk unchanged.
    if (this != &other) *this = MuxChunk(other);
    return *this;
}

MuxChunk::MuxChunk(MuxChunk&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nLength(std::exchange(other.m_nLength, 0)) {}

MuxChunk& MuxChunk::operator=(MuxChunk&& other) noexcept {
    m_pData = std::move(other.m_pData);
    m_nLength = std::exchange(other.m_nLength, 0);
    return *this;
}
