// RGB32 (blue, green, red, X; bottom row first) to planar I420 with BT.601 video levels, on
// plain buffers: what a compressor that codes YUV does with RGB input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace colorconv {

// width and height are even and at least 2; y holds width * height bytes, u and v a quarter each.
void Rgb32BottomUpToI420(const uint8_t* src, int width, int height, uint8_t* y, uint8_t* u, uint8_t* v);

} // namespace colorconv
