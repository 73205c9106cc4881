#include "SWFMux/SwfRecordHeader.h"

int SwfRecordHeaderLength(uint32_t bodyLength) {
    return bodyLength < kSwfLongBodyLength ? 2 : 6;
}

int BuildSwfRecordHeader(uint16_t code, uint32_t bodyLength, uint8_t out[kSwfMaxRecordHeader]) {
    bool shortForm = bodyLength < kSwfLongBodyLength;
    uint16_t word = uint16_t(code << 6 | (shortForm ? bodyLength : 0x3F));
    out[0] = uint8_t(word);
    out[1] = uint8_t(word >> 8);
    if (shortForm) return 2;
    for (int i = 0; i < 4; ++i)
        out[2 + i] = uint8_t(bodyLength >> (8 * i));
    return 6;
}
