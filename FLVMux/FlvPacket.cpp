/*
 * Lays out one FLV tag in a single array, big-endian fields first, and reads its split time back
 * from the same bytes.
 */
#include "FLVMux/FlvPacket.h"

#include <cstring>

#include "GenericDShow/CommonUtils/ByteOrder.h"

std::optional<FlvPacket> FlvPacket::Make(uint8_t tagType, uint32_t timeMs, uint8_t codecByte,
                                         const uint8_t* payload, size_t n) {
    if (n > kMaxPayloadBytes || (n && !payload)) return std::nullopt;
    FlvPacket packet(uint32_t(n + kOverheadBytes));
    uint8_t* p = packet.MutableData();
    // The codec byte counts as data: a payload of 100 bytes gives a DataSize of 101, a
    // PreviousTagSize of 112 and a packet of 116 bytes.
    const uint32_t dataSize = uint32_t(n + 1);
    p[0] = tagType;
    PutBE24(p + 1, dataSize);
    PutBE24(p + 4, timeMs & 0xFFFFFF);
    p[7] = uint8_t(timeMs >> 24);
    PutBE24(p + 8, 0); // StreamID
    p[11] = codecByte;
    if (n) std::memcpy(p + kHeadBytes, payload, n);
    PutBE32(p + kHeadBytes + n, dataSize + 11); // PreviousTagSize: the whole tag
    return packet;
}

uint32_t FlvPacket::ReadPacketTime() const {
    const uint8_t* p = Data();
    return uint32_t(p[7]) << 24 | GetBE24(p + 4);
}
