// Fields gathered and handed to swf_SetBits in runs of up to 56 bits: the tag receives the same
// bits as from one swf_SetBits per field, with far fewer calls. The run is written out by flush()
// and when the BitRun goes; nothing else may write to the tag meanwhile.
#pragma once
#include <cstdint>

#include "rfxswf/rfxswf.h"

class BitRun {
  public:
    explicit BitRun(TAG* tag) : m_tag(tag) {}
    ~BitRun() { flush(); }
    BitRun(const BitRun&) = delete;
    BitRun& operator=(const BitRun&) = delete;

    // The low n bits of value, n from 0 to 32.
    void put(U32 value, int n) {
        if (m_count + n > 56) flush();
        m_bits = m_bits << n | (value & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1));
        m_count += n;
    }

    void flush() {
        if (m_count > 32) swf_SetBits(m_tag, U32(m_bits >> 32), m_count - 32);
        swf_SetBits(m_tag, U32(m_bits), m_count < 32 ? m_count : 32);
        m_bits = 0;
        m_count = 0;
    }

  private:
    TAG* m_tag;
    uint64_t m_bits = 0;
    int m_count = 0;
};
