#include "VideoEncoder/h263_unit_bits.h"

#include <bit>
#include <cstdlib>
#include <new>

namespace {
const U32 kInitialBytes = 4096; // a few macroblocks of a detailed picture
}

UnitBits::UnitBits() {
    m_tag.data = static_cast<U8*>(std::malloc(kInitialBytes));
    if (!m_tag.data) throw std::bad_alloc();
    m_tag.memsize = kInitialBytes;
}

UnitBits::~UnitBits() {
    std::free(m_tag.data);
}

TAG* UnitBits::reset() {
    swf_ResetTag(&m_tag, 0);
    return &m_tag;
}

void UnitBits::appendTo(TAG* dst) const {
    if (m_tag.len == 0) return;
    // writeBit is the bit of the last byte that takes the next bit; 0: the last byte is full.
    const int lastBits = m_tag.writeBit ? 7 - std::countr_zero(unsigned(m_tag.writeBit)) : 8;
    swf_SetBitRun(dst, m_tag.data, (m_tag.len - 1) * 8 + U32(lastBits));
}
