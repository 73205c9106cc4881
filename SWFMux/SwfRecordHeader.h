// The record header in front of every SWF tag: a u16 (code << 6 | length) for bodies shorter than
// 63 bytes, else (code << 6 | 0x3F) followed by the length as a u32; little-endian throughout.
#pragma once
#include <cstdint>

// Bodies of this length or longer take the long form.
constexpr uint32_t kSwfLongBodyLength = 63;
// The longest header, and so the room a caller must give BuildSwfRecordHeader.
constexpr int kSwfMaxRecordHeader = 6;

// 2 or 6.
int SwfRecordHeaderLength(uint32_t bodyLength);
// Writes the header of a tag with this code and body length to out; returns its length.
int BuildSwfRecordHeader(uint16_t code, uint32_t bodyLength, uint8_t out[kSwfMaxRecordHeader]);
