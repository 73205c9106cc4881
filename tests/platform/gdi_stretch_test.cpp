// GDI's half-tone StretchBlt between 32-bit DIB sections.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/gdi.h"

namespace {

// Checks a half-tone StretchBlt by writing pixels straight into one DIB section's memory and
// reading the result from another's. Each Section pairs a memory DC with a 32-bit bitmap and keeps
// it selected for its whole life, so the tests can blit between the DCs and compare the bits. Its
// destructor puts the old object back first, because GDI won't delete a bitmap that is still
// selected.
struct Section {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    Section(int w, int h) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
    }
    ~Section() {
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(bitmap));
        DeleteDC(dc);
    }
};

TEST(GdiStretch, HalftoneAveragesAndKeepsOrientation) {
    Section src(4, 2), dst(2, 1);
    // Bottom-up: memory row 0 is the bottom.
    const uint32_t pixels[] = {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF,
                               0x404040, 0x404040, 0x202020, 0x202020};
    std::memcpy(src.bits, pixels, sizeof pixels);
    // The call returns the previous mode, so this also pins the default of a new DC.
    EXPECT_EQ(SetStretchBltMode(dst.dc, HALFTONE), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
    // Each output pixel averages a 2 x 2 block: (0 + 0 + 0x40 + 0x40) / 4 = 0x20. The other is
    // (255 + 255 + 32 + 32) / 4 = 143.5, rounded up to 0x90.
    EXPECT_EQ(dst.bits[0], 0x202020u);
    EXPECT_EQ(dst.bits[1], 0x909090u);

    Section up(2, 2);
    SetStretchBltMode(up.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(up.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 2, SRCCOPY));
    // The top row of the picture stays on top (the last row in memory).
    EXPECT_EQ(up.bits[2], 0x404040u);
    EXPECT_EQ(up.bits[3], 0x202020u);
    EXPECT_EQ(up.bits[0], 0x000000u);
    EXPECT_EQ(up.bits[1], 0xFFFFFFu);
}

TEST(GdiStretch, RefusesRectanglesOutsideTheBitmaps) {
    Section src(4, 4), dst(2, 2);
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 3, 2, src.dc, 0, 0, 4, 4, SRCCOPY));
    // Source columns 1 to 4 are asked for, but the last one is 3.
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 1, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 0, 2, src.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 4, 0));
    EXPECT_FALSE(DeleteObject(src.bitmap)); // still selected
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = 2;
    bmi.bmiHeader.biHeight = 2;
    bmi.bmiHeader.biBitCount = 24;
    // Starts non-null, so the null check below proves that the failing call cleared it.
    void* bits = &bmi;
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

} // namespace
