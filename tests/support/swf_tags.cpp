/*
 * Walks a byte run tag by tag, checking each header and body against the bytes left before reading
 * it. On false, out keeps the tags read before the broken one.
 */
#include "support/swf_tags.h"

bool ParseSwfTags(const uint8_t* data, size_t n, std::vector<SwfTagRecord>* out) {
    out->clear();
    size_t at = 0;
    while (at < n) {
        if (n - at < 2) return false;
        // The low six bits are the length, the rest the code: bytes 43 02 give 0x0243, code 9 and
        // length 3.
        uint16_t word = uint16_t(data[at] | data[at + 1] << 8);
        SwfTagRecord tag;
        tag.code = uint16_t(word >> 6);
        uint32_t length = word & 0x3F;
        tag.headerLength = 2;
        // A length field of 63 means that the real length follows in 32 bits.
        if (length == 0x3F) {
            if (n - at < 6) return false;
            length = uint32_t(data[at + 2]) | uint32_t(data[at + 3]) << 8 | uint32_t(data[at + 4]) << 16 |
                     uint32_t(data[at + 5]) << 24;
            tag.headerLength = 6;
        }
        at += size_t(tag.headerLength);
        // Compared with what is left, since at + length could wrap around.
        if (length > n - at) return false;
        tag.body.assign(data + at, data + at + length);
        at += length;
        out->push_back(std::move(tag));
    }
    return true;
}
