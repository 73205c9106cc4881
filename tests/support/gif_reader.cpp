/*
 * Has giflib decode the whole file, then turns each image's palette indices into colours. If
 * opening or decoding fails, ok stays false and there are no frames.
 */
#include "support/gif_reader.h"

#include <gif_lib.h>

GifRead ReadGif(const std::string& path) {
    GifRead r;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return r;
    if (DGifSlurp(gif) == GIF_OK) {
        r.ok = true;
        r.width = gif->SWidth;
        r.height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // An image's own palette takes precedence over the screen's; with neither, the frame
            // keeps no colours.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            GifFrameRead f;
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) f.delay = gcb.DelayTime;
            const int n = image.ImageDesc.Width * image.ImageDesc.Height;
            for (int p = 0; p < n && map; ++p) {
                // The modulo keeps an index inside the palette: index 5 with 4 colours reads entry
                // 1.
                const GifColorType c = map->Colors[image.RasterBits[p] % map->ColorCount];
                f.colours.push_back(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
            }
            r.frames.push_back(std::move(f));
        }
    }
    DGifCloseFile(gif, &error);
    return r;
}
