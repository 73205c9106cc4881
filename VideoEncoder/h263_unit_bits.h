// The bits of one unit of macroblocks, written on the worker that prepared the unit and appended
// to the picture's tag in raster order: the picture gets the same bytes as when every field is
// written into it in turn. The buffer is allocated once and grows as a unit needs.
#pragma once
#include "rfxswf/rfxswf.h"

class alignas(64) UnitBits {
  public:
    UnitBits();
    ~UnitBits();
    UnitBits(const UnitBits&) = delete;
    UnitBits& operator=(const UnitBits&) = delete;

    // Empty, ready for the unit's bits.
    TAG* reset();
    // Appends the bits written since reset() to dst, as if they had been written there.
    void appendTo(TAG* dst) const;

  private:
    TAG m_tag{};
};
