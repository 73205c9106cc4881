// Floyd-Steinberg error diffusion of 32-bit (or 24-bit) frames to a palette of 0x00RRGGBB
// colours, on plain memory. A frame is `height` rows of `stride` bytes, processed in memory
// order; each pixel is blue, green, red (a fourth byte is ignored). The error of a pixel
// (palette minus pixel) goes to its right, below-left, below and below-right neighbours with the
// weights 7, 3, 5 and 1 over 16, taken away from them.
#pragma once
#include <cstdint>
#include <vector>

// Squared distance of two 0x00RRGGBB colours.
int ColorDistanceSq(uint32_t a, uint32_t b);

// The entry closest to color; the lowest index among equal distances; 0 for a count below 2.
int FindNearestPaletteEntry(uint32_t color, const uint32_t* palette, int count);

// The same answer as FindNearestPaletteEntry over GifFixedPalette, from the palette's structure
// (the nearest level of each channel, then the greys) rather than a scan of its 234 entries.
int FindNearestFixedEntry(uint32_t color);

// Quality 0: the error is spread at once into an 8-bit working copy, clamped after each share.
// isWorkingCopy false copies the frame first, so the caller's pixels stay as they are; true
// works on (and changes) them. A null palette (or a count below 1) means GifFixedPalette.
// indices becomes height x rowLength bytes with width indices per row. Returns 0, or -1 (indices
// empty) for sizes it cannot walk: no pixels, width or height below 1, a pixel smaller than three
// bytes, a row shorter than its pixels or rowLength below width.
int DitherToPalette(uint8_t* pixels, int width, int height, int bytesPerPixel, int stride,
                    std::vector<uint8_t>& indices, int rowLength, bool isWorkingCopy, const uint32_t* palette,
                    int count);

// Any other quality: the weighted errors are summed in 16-bit accumulators and divided by 16
// once, when their pixel is visited. Only reads the pixels; otherwise as DitherToPalette.
int DitherToPaletteHQ(const uint8_t* pixels, int width, int height, int bytesPerPixel, int stride,
                      std::vector<uint8_t>& indices, int rowLength, const uint32_t* palette, int count);

// The same as DitherToPalette on a copy, always.
int DitherCopyToPalette(const uint8_t* pixels, int width, int height, int bytesPerPixel, int stride,
                        std::vector<uint8_t>& indices, int rowLength, const uint32_t* palette, int count);

// Adds the three values to the three bytes, each result held to 0..255.
void AddClamped(uint8_t* bgr, int db, int dg, int dr);
// Adds the three values to three 16-bit accumulators.
void AddToAccumulators(int16_t* acc, int db, int dg, int dr);
