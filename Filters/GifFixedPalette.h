// The one palette of every GIF frame: the 216-colour cube of the levels 0x00, 0x33 ... 0xFF
// (red slowest, blue fastest) followed by 18 greys. Colours are 0x00RRGGBB, which in memory is
// blue, green, red, 0: the layout of a palette entry and of a 32-bit pixel.
#pragma once
#include <cstdint>

constexpr int kGifFixedPaletteCount = 234;
extern const uint32_t GifFixedPalette[kGifFixedPaletteCount];

// The process-wide copy of the palette that every frame carries: made when the library loads,
// freed when it unloads, read-only in between. One static object of the library owns it.
class GifPaletteTable {
  public:
    GifPaletteTable();
    ~GifPaletteTable();
    GifPaletteTable(const GifPaletteTable&) = delete;
    GifPaletteTable& operator=(const GifPaletteTable&) = delete;
};

// The copy; the constant table itself while no copy exists (before load, after unload).
const uint32_t* GifPaletteCopy();
