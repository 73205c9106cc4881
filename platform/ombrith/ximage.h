// Ombrith, the image codec library: the part of its CxImage classes that the GIF export uses.
// An image holds 8-bit palette indices and a colour table. Its rows are kept as a device-
// independent bitmap keeps them: row 0 is the bottom of the picture.
#pragma once
#include <cstdio>
#include <vector>

#include "win32/bitmap.h"
#include "win32/wintypes.h"

#define CXIMAGE_FORMAT_UNKNOWN 0
#define CXIMAGE_FORMAT_BMP 1
#define CXIMAGE_FORMAT_GIF 2

// A byte stream that the codecs read and write.
class CxFile {
  public:
    virtual ~CxFile() = default;
    // Bytes written or read.
    virtual size_t Write(const void* buffer, size_t size) = 0;
    virtual size_t Read(void* buffer, size_t size) = 0;
};

// A stream over a FILE of the run time; the FILE stays open when the wrapper goes.
class CxIOFile : public CxFile {
  public:
    explicit CxIOFile(FILE* fp = nullptr) : m_fp(fp) {}
    size_t Write(const void* buffer, size_t size) override;
    size_t Read(void* buffer, size_t size) override;

  private:
    FILE* m_fp;
};

class CxImage {
  public:
    explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    CxImage(const CxImage&) = default;
    CxImage& operator=(const CxImage&) = default;
    virtual ~CxImage() = default;

    // An 8-bit image of width x height from rows of dwBytesperline bytes. Without bFlipImage the
    // first row of pArray is the bottom of the picture (row 0), as in a bottom-up bitmap; with it,
    // the top. Only 8 bits per pixel are taken; false, and the image left empty, otherwise.
    bool CreateFromArray(const BYTE* pArray, DWORD dwWidth, DWORD dwHeight, DWORD dwBitsperpixel,
                         DWORD dwBytesperline, bool bFlipImage);
    // The colour table: up to 256 entries.
    void SetPalette(const RGBQUAD* pPal, DWORD nColors = 256);
    // Hundredths of a second that the frame shows in an animation.
    void SetFrameDelay(DWORD d) { m_delay = d; }
    DWORD GetFrameDelay() const { return m_delay; }
    // Frees the pixels and the palette.
    bool Destroy();

    bool IsValid() const { return !m_pixels.empty(); }
    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }
    DWORD GetType() const { return m_type; }
    DWORD GetNumColors() const { return DWORD(m_palette.size()); }
    RGBQUAD GetPaletteColor(BYTE idx) const;
    // The index at column x of row y (row 0 the bottom); 0 outside the image.
    BYTE GetPixelIndex(LONG x, LONG y) const;
    const std::vector<RGBQUAD>& Palette() const { return m_palette; }
    // Row y from the bottom, GetWidth() indices.
    const BYTE* Row(DWORD y) const { return m_pixels.data() + size_t(y) * m_width; }

  protected:
    void Assign(DWORD width, DWORD height, std::vector<BYTE> pixels, std::vector<RGBQUAD> palette);

    DWORD m_type;
    DWORD m_width = 0;
    DWORD m_height = 0;
    std::vector<BYTE> m_pixels; // rows from the bottom, m_width bytes each
    std::vector<RGBQUAD> m_palette;
    DWORD m_delay = 0;
};
