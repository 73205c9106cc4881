/*
 * Writes tag record headers in their short or long form.
 */
#include "SWFMux/SwfRecordHeader.h"

#include "GenericDShow/CommonUtils/ByteOrder.h"

int SwfRecordHeaderLength(uint32_t bodyLength) {
    return bodyLength < kSwfLongBodyLength ? 2 : 6;
}

int BuildSwfRecordHeader(uint16_t code, uint32_t bodyLength, uint8_t out[kSwfMaxRecordHeader]) {
    bool shortForm = bodyLength < kSwfLongBodyLength;
    // Code 26 with 5 body bytes gives 0x0685, stored as 85 06; 0x3F marks the long form, so 62 is
    // the longest short body.
    uint16_t word = uint16_t(code << 6 | (shortForm ? bodyLength : 0x3F));
    PutLE16(out, word);
    if (shortForm) return 2;
    PutLE32(out + 2, bodyLength);
    return 6;
}
