// The Win32 memory macros, over the C library's.
#pragma once
#include <cstring>

#define ZeroMemory(dest, length) std::memset((dest), 0, (length))
#define FillMemory(dest, length, fill) std::memset((dest), (fill), (length))
#define CopyMemory(dest, src, length) std::memcpy((dest), (src), (length))
#define MoveMemory(dest, src, length) std::memmove((dest), (src), (length))
