/*
 * Holds chunks in order and packs whole ones into a sample until one does not fit or starts a new
 * sample. With capacity 10, chunks of 6 and 6 make two samples, and one of 25 goes out as 10, 10
 * and 5.
 */
#include "GenericDShow/Mux/MuxOutputQueue.h"

#include <cstring>

void MuxOutputQueue::Push(MuxChunk&& chunk, bool startsSample) {
    m_entries.push_back(Entry{std::move(chunk), startsSample});
}

size_t MuxOutputQueue::Fill(uint8_t* out, size_t capacity) {
    if (!out) return 0;
    size_t written = 0;
    while (!m_entries.empty()) {
        const Entry& e = m_entries.front();
        // Tested only after some bytes are written; otherwise a marked chunk at the head could
        // never leave.
        if (written > 0 && e.startsSample) break;
        const size_t left = e.chunk.Length() - m_headSent;
        const size_t room = capacity - written;
        if (left > room) {
            // Only a chunk larger than a whole sample is cut; otherwise it opens the next one.
            if (written == 0) {
                std::memcpy(out, e.chunk.Data() + m_headSent, room);
                m_headSent += room;
                written = room;
            }
            break;
        }
        std::memcpy(out + written, e.chunk.Data() + m_headSent, left);
        written += left;
        m_headSent = 0;
        m_entries.pop_front();
    }
    return written;
}
