// GDI's memory device contexts and 32-bit DIB sections, and StretchBlt between them. A device
// context has one bitmap selected at a time (a 1 x 1 stock bitmap when it is made). Coordinates
// are GDI's: (0, 0) is the top-left corner of the picture, whichever way the bitmap's rows lie
// in memory. HALFTONE averages the source pixels under each destination pixel (an area average);
// the other modes take the nearest source pixel.
#pragma once
#include "win32/bitmap.h"
#include "win32/wintypes.h"

struct GdiDeviceContext;
struct GdiObject;
typedef GdiDeviceContext* HDC;
typedef GdiObject* HGDIOBJ;
typedef GdiObject* HBITMAP;

#define DIB_RGB_COLORS 0
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define SRCCOPY 0x00CC0020u

// A memory device context; the reference context is not used.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A 32-bit uncompressed (BI_RGB) section of biWidth x |biHeight| pixels, zeroed, whose bits stay
// where *ppvBits points until the bitmap is deleted; NULL (and *ppvBits NULL) for any other form.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
// Selects a bitmap into the context and returns the one it replaces; NULL for a bitmap that is
// selected elsewhere.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Deletes a bitmap; FALSE while it is selected into a context.
BOOL DeleteObject(HGDIOBJ h);
// Returns the previous mode, 0 for an unknown mode (nothing changed).
int SetStretchBltMode(HDC hdc, int mode);
// Scales the source rectangle onto the destination rectangle with SRCCOPY. Both rectangles
// must lie inside their bitmaps and have positive sizes; FALSE otherwise.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);
