// The chunks that are due for delivery, in file order, cut into output samples of a fixed
// capacity: the loop that spreads a large unit over samples. A chunk marked as starting a sample
// begins a new one; chunks that do not fit wait for the next sample, and one longer than a whole
// sample is spread over several, so nothing is dropped and no sample is overfilled. The file,
// which is the samples' bytes in order, is the same whatever the capacity.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "GenericDShow/Mux/MuxChunk.h"

class MuxOutputQueue {
  public:
    void Push(MuxChunk&& chunk, bool startsSample);
    bool Empty() const { return m_entries.empty(); }
    size_t Chunks() const { return m_entries.size(); }
    // Fills out with the next sample's bytes, at most capacity; returns the bytes written.
    size_t Fill(uint8_t* out, size_t capacity);

  private:
    struct Entry {
        MuxChunk chunk;
        bool startsSample;
    };
    std::deque<Entry> m_entries;
    size_t m_headSent = 0; // bytes of the head chunk already in earlier samples
};
