#include "FLVMux/FlvPacket.h"

#include <cstring>

namespace {

void put24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

} // namespace

FlvPacket::FlvPacket(uint32_t size)
    : m_buffer(std::make_unique_for_overwrite<uint8_t[]>(size)), m_size(size) {}

FlvPacket::FlvPacket(const FlvPacket& o) : FlvPacket(o.m_size) {
    std::memcpy(m_buffer.get(), o.Data(), m_size);
}

FlvPacket& FlvPacket::operator=(const FlvPacket& o) {
    if (this != &o) *this = FlvPacket(o);
    return *this;
}

std::optional<FlvPacket> FlvPacket::Make(uint8_t tagType, uint32_t timeMs, uint8_t codecByte,
                                         const uint8_t* payload, size_t n) {
    if (n > kMaxPayloadBytes || (n && !payload)) return std::nullopt;
    FlvPacket packet(uint32_t(n + kOverheadBytes));
    uint8_t* p = packet.m_buffer.get();
    const uint32_t dataSize = uint32_t(n + 1);
    p[0] = tagType;
    put24(p + 1, dataSize);
    put24(p + 4, timeMs & 0xFFFFFF);
    p[7] = uint8_t(timeMs >> 24);
    put24(p + 8, 0); // StreamID
    p[11] = codecByte;
    if (n) std::memcpy(p + kHeadBytes, payload, n);
    const uint32_t tagSize = dataSize + 11;
    uint8_t* t = p + kHeadBytes + n;
    t[0] = uint8_t(tagSize >> 24);
    t[1] = uint8_t(tagSize >> 16);
    t[2] = uint8_t(tagSize >> 8);
    t[3] = uint8_t(tagSize);
    return packet;
}

uint32_t FlvPacket::ReadPacketTime() const {
    const uint8_t* p = m_buffer.get();
    return uint32_t(p[7]) << 24 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 8 | p[6];
}
