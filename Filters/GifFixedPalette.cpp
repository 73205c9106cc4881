/*
 * Builds the palette at compile time and offers it as a constant array and as a heap copy that
 * lives as long as a GifPaletteTable. GifPaletteCopy falls back to the array whenever the copy's
 * pointer is null.
 */
#include "Filters/GifFixedPalette.h"

#include <algorithm>
#include <array>

#include "lifecycle/lifecycle.h"

namespace {

// FindNearestFixedEntry computes indices from this layout, so the two must change together.
constexpr std::array<uint32_t, kGifFixedPaletteCount> MakePalette() {
    std::array<uint32_t, kGifFixedPaletteCount> p{};
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b)
                p[36 * r + 6 * g + b] = (0x33 * r) << 16 | (0x33 * g) << 8 | 0x33 * b;
    for (uint32_t k = 1; k <= 18; ++k) {
        // Rounded down: k = 1 gives 13 (0x0D) and k = 18 gives 241 (0xF1). Steps 0 and 19 would
        // repeat the cube's black and white.
        const uint32_t v = k * 255 / 19;
        p[215 + k] = v << 16 | v << 8 | v;
    }
    return p;
}

constexpr std::array<uint32_t, kGifFixedPaletteCount> kPalette = MakePalette();
static_assert(kPalette[1] == 0x000033 && kPalette[6] == 0x003300 && kPalette[215] == 0xFFFFFF);
static_assert(kPalette[216] == 0x0D0D0D && kPalette[233] == 0xF1F1F1);

uint32_t* g_paletteCopy = nullptr;

} // namespace

const uint32_t GifFixedPalette[kGifFixedPaletteCount] = {
#define P(i) kPalette[i]
#define P10(i) P(i), P(i + 1), P(i + 2), P(i + 3), P(i + 4), P(i + 5), P(i + 6), P(i + 7), P(i + 8), P(i + 9)
    P10(0),   P10(10),  P10(20),  P10(30),  P10(40),  P10(50),  P10(60),  P10(70),  P10(80),  P10(90),
    P10(100), P10(110), P10(120), P10(130), P10(140), P10(150), P10(160), P10(170), P10(180), P10(190),
    P10(200), P10(210), P10(220), P(230),   P(231),   P(232),   P(233)
#undef P10
#undef P
};

GifPaletteTable::GifPaletteTable() {
    g_paletteCopy = new uint32_t[kGifFixedPaletteCount];
    std::copy(kPalette.begin(), kPalette.end(), g_paletteCopy);
    Platform_NotifyLifecycle("GifFixedPalette+");
}

GifPaletteTable::~GifPaletteTable() {
    delete[] g_paletteCopy;
    // Brings back the fallback in GifPaletteCopy; pointers it handed out to the copy are no longer
    // valid.
    g_paletteCopy = nullptr;
    Platform_NotifyLifecycle("GifFixedPalette-");
}

const uint32_t* GifPaletteCopy() {
    return g_paletteCopy ? g_paletteCopy : GifFixedPalette;
}
