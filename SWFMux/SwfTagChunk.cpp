/*
 * Appends byte runs to a tag and joins a finished tag with its record header into one chunk.
 */
#include "SWFMux/SwfTagChunk.h"

#include <algorithm>
#include <cstdlib>

#include "SWFMux/SwfRecordHeader.h"

bool AppendToTag(TAG* tag, const uint8_t* bytes, size_t n) {
    // The tag library takes int lengths; longer runs go in pieces.
    while (n > 0) {
        int piece = int(std::min<size_t>(n, INT32_MAX));
        // Pieces appended before a failure stay in the tag, so the caller must not use it.
        if (swf_SetBlock(tag, bytes, piece) != piece) return false;
        bytes += piece;
        n -= size_t(piece);
    }
    return true;
}

SwfMuxChunk TagToChunk(const TAG& tag) {
    uint8_t header[kSwfMaxRecordHeader];
    int headerLength = BuildSwfRecordHeader(tag.id, tag.len, header);
    return SwfMuxChunk(header, uint32_t(headerLength), tag.data, tag.len);
}
