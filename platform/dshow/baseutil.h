// The small helpers that filters take from the base classes' utility headers: the pointer check
// that returns from the calling function, and the byte size of an uncompressed DIB.
#pragma once
#include <cstdlib>

#include "win32/bitmap.h"

// Returns ret from the calling function when p is null.
#define CheckPointer(p, ret)                                                                                 \
    {                                                                                                        \
        if ((p) == NULL) return (ret);                                                                       \
    }

// Bytes of an uncompressed DIB: padded row bytes times the height, whichever way up it is.
#define DIBSIZE(bi) (DIBWIDTHBYTES(bi) * static_cast<DWORD>(std::abs((bi).biHeight)))

inline DWORD GetBitmapSize(const BITMAPINFOHEADER* pHeader) {
    return DIBSIZE(*pHeader);
}
