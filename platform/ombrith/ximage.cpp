/*
 * Stores 8-bit index images as packed rows beside a palette, and passes byte streams through to a
 * FILE. CreateFromArray copies the rows and hands them to Assign. Assign does not compare pixels
 * with size, so callers must bring width times height bytes, which the row lookups rely on.
 */
#include "ombrith/ximage.h"

#include <algorithm>
#include <cstring>

size_t CxIOFile::Write(const void* buffer, size_t size) {
    return m_fp ? std::fwrite(buffer, 1, size, m_fp) : 0;
}

size_t CxIOFile::Read(void* buffer, size_t size) {
    return m_fp ? std::fread(buffer, 1, size, m_fp) : 0;
}

CxImage::CxImage(DWORD imagetype) : m_type(imagetype) {}

bool CxImage::CreateFromArray(const BYTE* pArray, DWORD dwWidth, DWORD dwHeight, DWORD dwBitsperpixel,
                              DWORD dwBytesperline, bool bFlipImage) {
    Destroy();
    if (!pArray || dwWidth == 0 || dwHeight == 0 || dwBitsperpixel != 8 || dwBytesperline < dwWidth)
        return false;
    std::vector<BYTE> pixels(size_t(dwWidth) * dwHeight);
    for (DWORD y = 0; y < dwHeight; ++y) {
        // With a height of 3 and bFlipImage, y 0, 1, 2 read source rows 2, 1, 0. Padding at the
        // source's row ends is dropped.
        const DWORD from = bFlipImage ? dwHeight - 1 - y : y;
        std::memcpy(pixels.data() + size_t(y) * dwWidth, pArray + size_t(from) * dwBytesperline, dwWidth);
    }
    // Destroy has already emptied the palette, so SetPalette must follow this call, not precede
    // it.
    Assign(dwWidth, dwHeight, std::move(pixels), std::vector<RGBQUAD>(m_palette));
    return true;
}

void CxImage::SetPalette(const RGBQUAD* pPal, DWORD nColors) {
    if (!pPal) return;
    m_palette.assign(pPal, pPal + std::min<DWORD>(nColors, 256));
}

bool CxImage::Destroy() {
    m_pixels.clear();
    m_palette.clear();
    m_width = m_height = 0;
    return true;
}

RGBQUAD CxImage::GetPaletteColor(BYTE idx) const {
    return idx < m_palette.size() ? m_palette[idx] : RGBQUAD{0, 0, 0, 0};
}

BYTE CxImage::GetPixelIndex(LONG x, LONG y) const {
    if (x < 0 || y < 0 || DWORD(x) >= m_width || DWORD(y) >= m_height) return 0;
    return m_pixels[size_t(y) * m_width + x];
}

void CxImage::Assign(DWORD width, DWORD height, std::vector<BYTE> pixels, std::vector<RGBQUAD> palette) {
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    m_palette = std::move(palette);
}
