/*
 * Writes and reads GIF files through giflib, with a CxFile behind its callbacks. Encoder wraps one
 * output file: Screen first, then Loop for an animation, Image for each frame, and Close.
 * CxGifAnimation creates its Encoder on the first Add and gives the final result in End; the
 * multi-image Encode is a loop over it. Decode fills the image from the first picture. Images keep
 * the bottom row first and GIF the top, so both directions turn the rows over.
 */
#include "ombrith/ximagif.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace {

int WriteOut(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<CxFile*>(gif->UserData);
    return int(file->Write(data, size_t(length)));
}

int ReadIn(GifFileType* gif, GifByteType* data, int length) {
    auto* file = static_cast<CxFile*>(gif->UserData);
    return int(file->Read(data, size_t(length)));
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// GIF tables hold a power of two of entries: the palette padded with black to 256.
ColorMap MakeMap(const std::vector<RGBQUAD>& palette) {
    GifColorType colours[256] = {};
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        colours[i] = {palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue};
    return ColorMap(GifMakeMapObject(256, colours));
}

class Encoder {
  public:
    explicit Encoder(CxFile* file) {
        int error = 0;
        m_gif = EGifOpen(file, WriteOut, &error);
        // The version has to be chosen before Screen, because giflib writes the file header
        // together with the screen descriptor.
        if (m_gif) EGifSetGifVersion(m_gif, true);
    }
    ~Encoder() { Close(); }
    // May run twice, from the caller and from the destructor: the first call ends the file and
    // clears m_gif, later ones only return the stored result.
    bool Close() {
        if (!m_gif) return m_ok;
        int error = 0;
        m_ok = EGifCloseFile(m_gif, &error) == GIF_OK && m_ok;
        m_gif = nullptr;
        return m_ok;
    }
    bool Screen(const CxImage& first, const ColorMapObject* global) {
        return Check(m_gif && EGifPutScreenDesc(m_gif, int(first.GetWidth()), int(first.GetHeight()), 8, 0,
                                                global) == GIF_OK);
    }
    bool Loop(int loops) {
        const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // The loop count goes low byte first after the sub-block number 1: 300 is 0x012C, so the
        // bytes are 1, 44, 1. Only the low 16 bits are written.
        const GifByteType count[] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8 & 0xFF)};
        return Check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                     EGifPutExtensionBlock(m_gif, sizeof netscape, netscape) == GIF_OK &&
                     EGifPutExtensionBlock(m_gif, sizeof count, count) == GIF_OK &&
                     EGifPutExtensionTrailer(m_gif) == GIF_OK);
    }
    bool Image(const CxImage& image, int disposal, const ColorMapObject* local) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = disposal;
        // The delay field has 16 bits, so 70000 is written as 65535 instead of wrapping round to
        // 4464.
        gcb.DelayTime = int(std::min<DWORD>(image.GetFrameDelay(), 0xFFFF));
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t extLength = EGifGCBToExtension(&gcb, ext);
        if (!Check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(extLength), ext) == GIF_OK))
            return false;
        const int w = int(image.GetWidth()), h = int(image.GetHeight());
        if (!Check(EGifPutImageDesc(m_gif, 0, 0, w, h, false, local) == GIF_OK)) return false;
        // GIF rows run from the top of the picture, the image's from the bottom.
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        for (int y = h - 1; y >= 0; --y) {
            // EGifPutLine takes a writable line and Row gives const pixels, so each row goes
            // through this buffer.
            std::copy(image.Row(DWORD(y)), image.Row(DWORD(y)) + w, line.begin());
            if (!Check(EGifPutLine(m_gif, line.data(), w) == GIF_OK)) return false;
        }
        return true;
    }

  private:
    bool Check(bool ok) {
        // Failure sticks: after one false step m_ok stays false, so Close reports it even if
        // closing itself works.
        m_ok = m_ok && ok;
        return m_ok;
    }
    GifFileType* m_gif = nullptr;
    bool m_ok = true;
};

} // namespace

bool CxImageGIF::Encode(CxFile* hFile) {
    if (!hFile || !IsValid()) return false;
    ColorMap map = MakeMap(m_palette);
    Encoder encoder(hFile);
    const bool ok = map && encoder.Screen(*this, map.get()) && encoder.Image(*this, m_disposal, nullptr);
    // Close stands first in the expression so that the file is ended even when an earlier step
    // failed.
    return encoder.Close() && ok;
}

bool CxImageGIF::Encode(CxFile* hFile, CxImage** pImages, int pagecount, bool bLocalColorMap, bool) {
    if (!hFile || !pImages || pagecount < 1) return false;
    // All pages are checked before the animation starts, so a missing or empty image means that
    // nothing is written.
    for (int i = 0; i < pagecount; ++i)
        if (!pImages[i] || !pImages[i]->IsValid()) return false;
    CxGifAnimation animation(hFile, *this, bLocalColorMap);
    bool ok = true;
    for (int i = 0; ok && i < pagecount; ++i)
        ok = animation.Add(*pImages[i]);
    return animation.End() && ok;
}

struct CxGifAnimation::State {
    CxFile* file;
    int loops, disposal;
    bool local;
    std::unique_ptr<Encoder> encoder; // from the first frame on
    bool ok = true;
};

CxGifAnimation::CxGifAnimation(CxFile* hFile, const CxImageGIF& settings, bool bLocalColorMap)
    : m_state(new State{hFile, settings.m_loops, settings.m_disposal, bLocalColorMap, nullptr}) {}

CxGifAnimation::~CxGifAnimation() {
    delete m_state;
}

bool CxGifAnimation::Add(const CxImage& image) {
    State& s = *m_state;
    // An invalid image also spoils the animation: every later Add returns false, and so does End.
    if (!s.ok || !s.file || !image.IsValid()) return s.ok = false;
    // The screen size and the global table come from the first frame, so the header waits for it.
    // giflib copies the table, so global may go at the end of this block.
    if (!s.encoder) {
        ColorMap global = MakeMap(image.Palette());
        if (!global) return s.ok = false;
        s.encoder = std::make_unique<Encoder>(s.file);
        s.ok = s.encoder->Screen(image, s.local ? nullptr : global.get()) && s.encoder->Loop(s.loops);
        if (!s.ok) return false;
    }
    ColorMap local = s.local ? MakeMap(image.Palette()) : nullptr;
    s.ok = (!s.local || local) && s.encoder->Image(image, s.disposal, local.get());
    return s.ok;
}

bool CxGifAnimation::End() {
    State& s = *m_state;
    if (!s.encoder) return false;
    const bool closed = s.encoder->Close();
    return closed && s.ok;
}

bool CxImageGIF::Decode(CxFile* hFile) {
    Destroy();
    if (!hFile) return false;
    int error = 0;
    GifFileType* gif = DGifOpen(hFile, ReadIn, &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1;
    if (ok) {
        const SavedImage& first = gif->SavedImages[0];
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        const int w = first.ImageDesc.Width, h = first.ImageDesc.Height;
        ok = map && w > 0 && h > 0 && first.RasterBits;
        if (ok) {
            std::vector<RGBQUAD> palette;
            for (int i = 0; i < map->ColorCount; ++i)
                palette.push_back({map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0});
            std::vector<BYTE> pixels(size_t(w) * h);
            // With w 4 and h 3, row 0 takes bytes 8 to 11 of the raster, the picture's bottom
            // line, and row 2 takes bytes 0 to 3.
            for (int y = 0; y < h; ++y)
                std::copy(first.RasterBits + size_t(h - 1 - y) * w, first.RasterBits + size_t(h - y) * w,
                          pixels.begin() + size_t(y) * w);
            Assign(DWORD(w), DWORD(h), std::move(pixels), std::move(palette));
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) SetFrameDelay(DWORD(gcb.DelayTime));
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}
