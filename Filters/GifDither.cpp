/*
 * Maps each pixel to a palette index and passes its colour error on to pixels not yet visited. The
 * entry points clear the index list, check the sizes with Walkable and settle the palette with
 * ChoosePalette before a loop runs. DitherToPalette and DitherCopyToPalette end in DitherInPlace,
 * which alters 8-bit pixels as it goes, while DitherToPaletteHQ keeps the errors in a separate
 * array. Both loops depend on Nearest and kShares, so a change there affects either quality.
 */
#include "Filters/GifDither.h"

#include <algorithm>
#include <cstddef>

#include "Filters/GifFixedPalette.h"

namespace {

int Red(uint32_t c) {
    return int(c >> 16 & 0xFF);
}
int Green(uint32_t c) {
    return int(c >> 8 & 0xFF);
}
int Blue(uint32_t c) {
    return int(c & 0xFF);
}
uint8_t Clamp(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// The product is taken in 64 bits: a width of 1000000000 at 4 bytes a pixel would overflow an int.
// As it is positive by then, the test also refuses a zero or negative stride.
bool Walkable(const void* pixels, int width, int height, int bytesPerPixel, int stride, int rowLength) {
    return pixels && width > 0 && height > 0 && bytesPerPixel >= 3 && rowLength >= width &&
           int64_t(stride) >= int64_t(width) * bytesPerPixel;
}

void ChoosePalette(const uint32_t*& palette, int& count) {
    if (!palette || count < 1) {
        palette = GifFixedPalette;
        count = kGifFixedPaletteCount;
    }
}

// The nearest entry of the frame's palette: the fixed palette's by its structure, any other by
// a scan of its entries. Both give the same index.
struct Nearest {
    const uint32_t* palette;
    int count;
    bool fixed;
    // The fixed palette is recognised by its contents, not its address, so a copy of it takes the
    // short way too.
    Nearest(const uint32_t* p, int n)
        : palette(p), count(n), fixed(n == kGifFixedPaletteCount && std::equal(p, p + n, GifFixedPalette)) {}
    int operator()(uint32_t colour) const {
        return fixed ? FindNearestFixedEntry(colour) : FindNearestPaletteEntry(colour, palette, count);
    }
};

// The four neighbours that receive a share of a pixel's error, with their weights over 16.
struct Share {
    int dx, dy, weight;
};
// The weights add up to 16, and each neighbour comes later in the left-to-right, row-by-row scan,
// so no share lands on a pixel whose index is already written.
constexpr Share kShares[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};

// ny needs no lower bound because dy is 0 or 1. A share that falls outside the frame is dropped.
bool HasNeighbour(const Share& s, int x, int y, int width, int height) {
    const int nx = x + s.dx, ny = y + s.dy;
    return nx >= 0 && nx < width && ny < height;
}

int DitherInPlace(uint8_t* work, int width, int height, int bytesPerPixel, int stride,
                  std::vector<uint8_t>& indices, int rowLength, const uint32_t* palette, int count) {
    const Nearest nearest(palette, count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = work + size_t(y) * stride + size_t(x) * bytesPerPixel;
            const uint32_t colour = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
            const int index = nearest(colour);
            indices[size_t(y) * rowLength + x] = uint8_t(index);
            const uint32_t chosen = palette[index];
            const int eb = Blue(chosen) - px[0], eg = Green(chosen) - px[1], er = Red(chosen) - px[2];
            for (const Share& s : kShares) {
                if (!HasNeighbour(s, x, y, width, height)) continue;
                uint8_t* n = px + std::ptrdiff_t(s.dy) * stride + std::ptrdiff_t(s.dx) * bytesPerPixel;
                // Each share is cut towards zero on its own. A blue of 120 mapped to 102 gives eb
                // -18, so the neighbours gain 126/16 = 7, 54/16 = 3, 90/16 = 5 and 18/16 = 1: 16
                // of the 18.
                AddClamped(n, -(s.weight * eb) / 16, -(s.weight * eg) / 16, -(s.weight * er) / 16);
            }
        }
    }
    return 0;
}

} // namespace

int ColorDistanceSq(uint32_t a, uint32_t b) {
    const int dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
    return dr * dr + dg * dg + db * db;
}

int FindNearestPaletteEntry(uint32_t color, const uint32_t* palette, int count) {
    if (count < 2) return 0;
    const int r = Red(color), g = Green(color), b = Blue(color);
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is taken first; the
    // strict comparison then keeps the lowest index on a tie.
    int best = 0, bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        const int dr = r - Red(palette[i]), dg = g - Green(palette[i]), db = b - Blue(palette[i]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int FindNearestFixedEntry(uint32_t color) {
    const int r = Red(color), g = Green(color), b = Blue(color);
    // The cube's distance is a sum over the channels, so its nearest entry is the nearest level
    // of each channel; levels lie 51 apart, so no value is halfway between two.
    const int lr = (r + 25) / 51, lg = (g + 25) / 51, lb = (b + 25) / 51;
    const int cr = r - 51 * lr, cg = g - 51 * lg, cb = b - 51 * lb;
    int best = 36 * lr + 6 * lg + lb;
    int bestDistance = cr * cr + cg * cg + cb * cb;
    // A grey, after every cube entry in the table, wins only when strictly closer. The distance
    // to grey v is a strictly convex function of v, least at the mean of the channels, so the
    // nearest greys (two at most, ties going to the lower) are among the four around the mean.
    const int around = (r + g + b) * 19 / 765;
    // The range is never empty: black gives around 0 and greys 1 to 2, white gives 19 and grey 18
    // alone. For 128, 128, 128 the cube offers 153 at distance 1875; around is 9, and among greys
    // 8 to 11 the tenth, 134, wins at 108, which is entry 225.
    const int first = std::max(1, around - 1), last = std::min(18, around + 2);
    for (int k = first; k <= last; ++k) {
        const int v = k * 255 / 19;
        const int d = (r - v) * (r - v) + (g - v) * (g - v) + (b - v) * (b - v);
        if (d < bestDistance) {
            bestDistance = d;
            best = 215 + k;
        }
    }
    return best;
}

int DitherToPalette(uint8_t* pixels, int width, int height, int bytesPerPixel, int stride,
                    std::vector<uint8_t>& indices, int rowLength, bool isWorkingCopy, const uint32_t* palette,
                    int count) {
    if (!isWorkingCopy)
        return DitherCopyToPalette(pixels, width, height, bytesPerPixel, stride, indices, rowLength, palette,
                                   count);
    // Cleared before the checks, so that a refused frame does not leave an earlier frame's indices
    // behind.
    indices.clear();
    if (!Walkable(pixels, width, height, bytesPerPixel, stride, rowLength)) return -1;
    ChoosePalette(palette, count);
    indices.assign(size_t(height) * rowLength, 0);
    return DitherInPlace(pixels, width, height, bytesPerPixel, stride, indices, rowLength, palette, count);
}

int DitherCopyToPalette(const uint8_t* pixels, int width, int height, int bytesPerPixel, int stride,
                        std::vector<uint8_t>& indices, int rowLength, const uint32_t* palette, int count) {
    indices.clear();
    if (!Walkable(pixels, width, height, bytesPerPixel, stride, rowLength)) return -1;
    ChoosePalette(palette, count);
    // Copies whole rows, so the source must hold the last row's padding as well.
    std::vector<uint8_t> work(pixels, pixels + size_t(height) * stride);
    indices.assign(size_t(height) * rowLength, 0);
    return DitherInPlace(work.data(), width, height, bytesPerPixel, stride, indices, rowLength, palette,
                         count);
}

int DitherToPaletteHQ(const uint8_t* pixels, int width, int height, int bytesPerPixel, int stride,
                      std::vector<uint8_t>& indices, int rowLength, const uint32_t* palette, int count) {
    indices.clear();
    if (!Walkable(pixels, width, height, bytesPerPixel, stride, rowLength)) return -1;
    ChoosePalette(palette, count);
    indices.assign(size_t(height) * rowLength, 0);
    const Nearest nearest(palette, count);
    // Blue, green, red per pixel.
    std::vector<int16_t> acc(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* px = pixels + size_t(y) * stride + size_t(x) * bytesPerPixel;
            int16_t* a = &acc[(size_t(y) * width + x) * 3];
            // Until its visit a[c] holds the summed errors, still times 16; afterwards it holds
            // the corrected channel, 0 to 255. Errors of -2 from the left and from above bring 14
            // and 10, so 24 / 16 adds 1, where DitherInPlace would cut both shares to 0.
            for (int c = 0; c < 3; ++c)
                a[c] = Clamp(a[c] / 16 + px[c]);
            const uint32_t colour = uint32_t(a[2]) << 16 | uint32_t(a[1]) << 8 | uint32_t(a[0]);
            const int index = nearest(colour);
            indices[size_t(y) * rowLength + x] = uint8_t(index);
            const uint32_t chosen = palette[index];
            const int eb = Blue(chosen) - a[0], eg = Green(chosen) - a[1], er = Red(chosen) - a[2];
            for (const Share& s : kShares) {
                if (!HasNeighbour(s, x, y, width, height)) continue;
                int16_t* n = &acc[(size_t(y + s.dy) * width + (x + s.dx)) * 3];
                AddToAccumulators(n, -s.weight * eb, -s.weight * eg, -s.weight * er);
            }
        }
    }
    return 0;
}

// Clamping at each share makes their order count: 250 plus 10 stops at 255, and a following -10
// leaves 245, not 250.
void AddClamped(uint8_t* bgr, int db, int dg, int dr) {
    bgr[0] = Clamp(bgr[0] + db);
    bgr[1] = Clamp(bgr[1] + dg);
    bgr[2] = Clamp(bgr[2] + dr);
}

// DitherToPaletteHQ needs no clamp here: an error is at most 255 either way and a pixel's incoming
// weights total at most 16, so its sum stays within 4080 of zero.
void AddToAccumulators(int16_t* acc, int db, int dg, int dr) {
    acc[0] = int16_t(acc[0] + db);
    acc[1] = int16_t(acc[1] + dg);
    acc[2] = int16_t(acc[2] + dr);
}
