// Conversion of uncompressed video frames to bottom-up RGB32, on plain buffers: the work of the
// colour space converter.
#pragma once
#include <cstddef>
#include <cstdint>

namespace colorconv {

enum class PixelFormat {
    Unknown,
    RGB24, // B, G, R; rows padded to four bytes
    RGB32, // B, G, R, X
    YUY2,  // Y0 U Y1 V
    UYVY,  // U Y0 V Y1
    I420,  // planar Y, then U, then V, chroma halved both ways (also IYUV)
    YV12,  // planar Y, then V, then U
};

// Bytes from one row to the next in memory.
size_t RowBytes(PixelFormat format, int width);
// Bytes of one frame; 0 for an unknown format or a size below 1 pixel.
size_t FrameBytes(PixelFormat format, int width, int height);

// Converts one frame of width x height pixels (both at least 1). RGB input has its top row first
// when topDown, its bottom row first otherwise; YUV input always has its top row first. The
// output has rows of width * 4 bytes (blue, green, red, 0) with the bottom row first. src holds
// FrameBytes(format, width, height) bytes and dst width * height * 4. YUV is read as BT.601
// with video levels (Y 16 to 235).
void ToRgb32BottomUp(PixelFormat format, const uint8_t* src, int width, int height, bool topDown,
                     uint8_t* dst);

} // namespace colorconv
