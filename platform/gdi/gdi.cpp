/*
 * Keeps bitmaps as plain byte vectors and device contexts as small records that point to one
 * selected bitmap. The link runs both ways, selected in the context and selectedInto in the
 * bitmap, and SelectObject and DeleteDC keep the two in step so that DeleteObject can refuse a
 * bitmap in use. StretchBlt works on whatever the two contexts have selected and reaches pixels
 * through GdiObject::Pixel, which hides the row order. Nothing here locks, so callers must not use
 * the same objects from several threads at once.
 */
#include "gdi/gdi.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct GdiObject {
    LONG width = 1;
    LONG height = 1; // rows, always positive
    bool bottomUp = true;
    bool stock = false;
    HDC selectedInto = nullptr;
    std::vector<uint8_t> bits;

    // The pixel at column x of row y counted from the top.
    uint8_t* Pixel(int x, int y) {
        // In a bottom-up bitmap of 4 rows, the top row y = 0 is stored last, as row 3.
        const int row = bottomUp ? int(height) - 1 - y : y;
        return bits.data() + (size_t(row) * width + x) * 4;
    }
};

struct GdiDeviceContext {
    // Lives inside the context and dies with it, which is why it is never deleted or selected
    // elsewhere.
    GdiObject stockBitmap;
    HGDIOBJ selected = nullptr;
    int stretchMode = BLACKONWHITE;
};

HDC CreateCompatibleDC(HDC) {
    auto* dc = new (std::nothrow) GdiDeviceContext;
    if (!dc) return nullptr;
    dc->stockBitmap.stock = true;
    dc->stockBitmap.bits.assign(4, 0);
    dc->stockBitmap.selectedInto = dc;
    dc->selected = &dc->stockBitmap;
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    if (!hdc) return FALSE;
    // Unlinking the caller's bitmap leaves it alive and lets DeleteObject accept it afterwards.
    if (hdc->selected && hdc->selected != &hdc->stockBitmap) hdc->selected->selectedInto = nullptr;
    delete hdc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE, DWORD) {
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN)
        return nullptr;
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    // The limit of 2^28 pixels is 1 GiB at 4 bytes each; the 64-bit product cannot overflow before
    // the test.
    if (int64_t(h.biWidth) * rows > (int64_t(1) << 28)) return nullptr;
    auto* bitmap = new (std::nothrow) GdiObject;
    if (!bitmap) return nullptr;
    bitmap->width = h.biWidth;
    bitmap->height = LONG(rows);
    // A positive biHeight means that the bottom row comes first in memory, a negative one that the
    // top row does.
    bitmap->bottomUp = h.biHeight > 0;
    try {
        bitmap->bits.assign(size_t(h.biWidth) * size_t(rows) * 4, 0);
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return nullptr;
    }
    // The pointer stays good because the vector is not resized after this.
    if (ppvBits) *ppvBits = bitmap->bits.data();
    return bitmap;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    if (!hdc || !h) return nullptr;
    if (h == hdc->selected) return h;
    // A bitmap belongs to one context at a time. The context's own stock bitmap is accepted, so a
    // caller can put it back before deleting its bitmap.
    if (h->selectedInto || (h->stock && h != &hdc->stockBitmap)) return nullptr;
    HGDIOBJ previous = hdc->selected;
    previous->selectedInto = nullptr;
    h->selectedInto = hdc;
    hdc->selected = h;
    return previous;
}

BOOL DeleteObject(HGDIOBJ h) {
    if (!h || h->stock || h->selectedInto) return FALSE;
    delete h;
    return TRUE;
}

int SetStretchBltMode(HDC hdc, int mode) {
    // Valid modes run from 1 to 4, so 0 cannot be mistaken for a previous mode.
    if (!hdc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int previous = hdc->stretchMode;
    hdc->stretchMode = mode;
    return previous;
}

namespace {

bool Inside(const GdiObject* b, int x, int y, int w, int h) {
    // The sums are 64-bit so that a large offset plus a size cannot wrap round and pass.
    return w > 0 && h > 0 && x >= 0 && y >= 0 && int64_t(x) + w <= b->width && int64_t(y) + h <= b->height;
}

// The source span [begin, end) under destination pixel i of n over a source length of m.
void Span(int i, int n, int m, int* begin, int* end) {
    *begin = int(int64_t(i) * m / n);
    *end = int((int64_t(i + 1) * m + n - 1) / n);
    if (*end <= *begin) *end = *begin + 1;
}

} // namespace

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
    if (!hdcDest || !hdcSrc || rop != SRCCOPY) return FALSE;
    GdiObject* dst = hdcDest->selected;
    GdiObject* src = hdcSrc->selected;
    if (!Inside(dst, xDest, yDest, wDest, hDest) || !Inside(src, xSrc, ySrc, wSrc, hSrc)) return FALSE;
    // A bitmap blitted onto itself is read from a copy.
    GdiObject snapshot;
    if (src == dst) {
        snapshot = *src;
        snapshot.selectedInto = nullptr;
        src = &snapshot;
    }
    const bool average = hdcDest->stretchMode == HALFTONE;
    for (int dy = 0; dy < hDest; ++dy) {
        int y0, y1;
        // Spans round outwards: 5 source rows onto 2 give [0, 3) and [2, 5), so row 2 counts fully
        // in both. Enlarging 2 rows to 4 gives spans of one row.
        Span(dy, hDest, hSrc, &y0, &y1);
        for (int dx = 0; dx < wDest; ++dx) {
            int x0, x1;
            Span(dx, wDest, wSrc, &x0, &x1);
            uint8_t* out = dst->Pixel(xDest + dx, yDest + dy);
            if (!average) {
                // The position rounds down: 5 columns onto 2 read columns 0 and 2.
                std::memcpy(out,
                            src->Pixel(xSrc + int(int64_t(dx) * wSrc / wDest),
                                       ySrc + int(int64_t(dy) * hSrc / hDest)),
                            4);
                continue;
            }
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* p = src->Pixel(xSrc + x, ySrc + y);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            // Adding half the count rounds to nearest: 10, 10, 11 and 11 sum to 42, and (42 + 2) /
            // 4 gives 11. The fourth byte is averaged like the colours.
            const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((sum[c] + count / 2) / count);
        }
    }
    return TRUE;
}
