// FlvPacket: one FLV tag followed by its PreviousTagSize, in an array the packet owns (a chunk
// of the muxers' one chunk type).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "GenericDShow/Mux/MuxChunk.h"

constexpr uint8_t kFlvTagAudio = 8;
constexpr uint8_t kFlvTagVideo = 9;
// Frame type 1 (key frame) or 2 (inter frame), codec 2 (Sorenson H.263).
constexpr uint8_t kFlvVideoKeyFrame = 0x12;
constexpr uint8_t kFlvVideoInterFrame = 0x22;
// Sound format 2 (MP3), rate 3 (44 kHz), 16-bit samples, stereo.
constexpr uint8_t kFlvAudioMp3Stereo44k = 0x2F;

class FlvPacket : public MuxChunk {
  public:
    static constexpr size_t kHeadBytes = 12; // tag header and codec byte
    static constexpr size_t kTrailerBytes = 4;
    static constexpr size_t kOverheadBytes = kHeadBytes + kTrailerBytes;
    // DataSize (codec byte and payload) is a 24-bit field.
    static constexpr size_t kMaxPayloadBytes = 0xFFFFFF - 1;

    // The tag of a payload of n bytes at time timeMs (milliseconds: the low 24 bits in
    // Timestamp, the high 8 in TimestampExtended); none when the payload is too long for a tag.
    static std::optional<FlvPacket> Make(uint8_t tagType, uint32_t timeMs, uint8_t codecByte,
                                         const uint8_t* payload, size_t n);

    // Payload length + 16.
    uint32_t Size() const { return Length(); }
    uint8_t TagType() const { return Data()[0]; }
    // The tag's time in milliseconds, TimestampExtended as its upper 8 bits.
    uint32_t ReadPacketTime() const;

  private:
    explicit FlvPacket(uint32_t size) : MuxChunk(size) {}
};
