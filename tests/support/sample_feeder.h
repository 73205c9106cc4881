// Media samples made from bytes, for tests that call a pin's Receive themselves: each sample
// comes from an allocator of the feeder's own, with the given bytes as its data.
#pragma once
#include <cstdint>
#include <vector>

#include "dshow/streams.h"

class SampleFeeder {
  public:
    // count buffers of size bytes each.
    explicit SampleFeeder(LONG size = 1 << 20, LONG count = 2);
    ~SampleFeeder();

    // A sample holding bytes (one reference, the caller's), or NULL when none is free.
    CComPtr<IMediaSample> Make(const std::vector<uint8_t>& bytes);
    // Samples given out and not yet back.
    LONG Outstanding() const;

  private:
    CMemAllocator* m_pAllocator;
    CComPtr<IMemAllocator> m_alloc;
};

// Mp3Record runs: each record as a 32-bit little-endian length and its bytes.
std::vector<uint8_t> RecordRun(const std::vector<std::vector<uint8_t>>& records);
