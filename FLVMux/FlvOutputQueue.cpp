/*
 * Keeps packets in order and packs them into samples: a packet marked as a start opens a new
 * sample, and m_headSent holds how much of the front packet has already gone out.
 */
#include "FLVMux/FlvOutputQueue.h"

#include <cstring>

void FlvOutputQueue::Push(FlvPacket&& packet, bool startsSample) {
    m_entries.push_back(Entry{std::move(packet), startsSample});
}

size_t FlvOutputQueue::Fill(uint8_t* out, size_t capacity) {
    if (!out) return 0;
    size_t written = 0;
    while (!m_entries.empty()) {
        const Entry& e = m_entries.front();
        if (written > 0 && e.startsSample) break;
        const size_t left = e.packet.Size() - m_headSent;
        const size_t room = capacity - written;
        // With a capacity of 100, a front packet of 250 bytes leaves as 100, 100 and 50; unmarked
        // packets may then follow in the last sample's remaining room.
        if (left > room) {
            // Only a packet larger than a whole sample is cut; otherwise it opens the next one.
            if (written == 0) {
                std::memcpy(out, e.packet.Data() + m_headSent, room);
                m_headSent += room;
                written = room;
            }
            break;
        }
        std::memcpy(out + written, e.packet.Data() + m_headSent, left);
        written += left;
        m_headSent = 0;
        m_entries.pop_front();
    }
    return written;
}
