// Ombrith's GIF codec, judged by giflib's own decoder: one image and an animation with delays
// and local colour tables; and a round trip through its decoder.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdio>
#include <vector>

#include "ombrith/ximagif.h"
#include "support/temp_folder.h"

namespace {

// Encodes small palette images to GIF files in a temporary folder and checks them with giflib,
// then with the codec's own decoder. Palette and Image build the input, with a salt that tells the
// frames' colour tables apart, and Write encodes either one image or a list of frames. The refusal
// test feeds the same helpers empty images and an empty frame list.
std::vector<RGBQUAD> Palette(int n, int salt) {
    std::vector<RGBQUAD> p;
    for (int i = 0; i < n; ++i)
        p.push_back({BYTE(i * 3 + salt), BYTE(i), BYTE(255 - i), 0});
    return p;
}

// 3 x 2 indices, first row in memory the bottom of the picture.
const BYTE kIndices[] = {1, 2, 3, 4, 5, 6};

CxImageGIF Image(int salt, DWORD delay) {
    CxImageGIF image;
    // Three pixels wide, two high, 8 bits each, with 3 bytes from one row to the next; the final
    // false marks the rows as bottom-up.
    EXPECT_TRUE(image.CreateFromArray(kIndices, 3, 2, 8, 3, false));
    std::vector<RGBQUAD> p = Palette(234, salt);
    image.SetPalette(p.data(), DWORD(p.size()));
    image.SetFrameDelay(delay);
    return image;
}

// A null frames list selects the single-image Encode. The file is opened before encoding, so it
// exists even when Encode refuses.
bool Write(const std::string& path, CxImageGIF& image, std::vector<CxImage*>* frames) {
    FILE* f = std::fopen(path.c_str(), "wb");
    CxIOFile file(f);
    const bool ok =
        frames ? image.Encode(&file, frames->data(), int(frames->size()), true) : image.Encode(&file);
    std::fclose(f);
    return ok;
}

TEST(OmbrithGif, OneImageAsGiflibReadsIt) {
    TempFolder dir;
    CxImageGIF image = Image(0, 0);
    ASSERT_TRUE(Write(dir.file("one.gif"), image, nullptr));
    int error = 0;
    GifFileType* gif = DGifOpenFileName(dir.file("one.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // DGifSlurp fills SavedImages and the image count, so it has to succeed before they are read.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(gif->SWidth, 3);
    EXPECT_EQ(gif->SHeight, 2);
    ASSERT_NE(gif->SColorMap, nullptr);
    // GIF colour tables hold a power of two entries, so the 234 palette colours take a table of
    // 256.
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);
    EXPECT_EQ(gif->SColorMap->Colors[5].Red, 250);
    // The top row of the picture comes first in the file.
    const std::vector<BYTE> raster(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + 6);
    EXPECT_EQ(raster, (std::vector<BYTE>{4, 5, 6, 1, 2, 3}));
    DGifCloseFile(gif, &error);

    CxImageGIF back;
    FILE* f = std::fopen(dir.file("one.gif").c_str(), "rb");
    CxIOFile file(f);
    ASSERT_TRUE(back.Decode(&file));
    std::fclose(f);
    EXPECT_EQ(back.GetWidth(), 3u);
    EXPECT_EQ(back.GetHeight(), 2u);
    // Row 0 is the bottom again after decoding: (0, 0) is the first index in memory and (2, 1) the
    // last.
    EXPECT_EQ(back.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(back.GetPixelIndex(2, 1), 6);
    EXPECT_EQ(back.GetPaletteColor(7).rgbBlue, 21);
}

TEST(OmbrithGif, AnimationWithDelaysAndLocalTables) {
    TempFolder dir;
    // The encoder holds no picture of its own; the frames come from the list.
    CxImageGIF a = Image(0, 10), b = Image(1, 6), encoder;
    std::vector<CxImage*> frames{&a, &b};
    ASSERT_TRUE(Write(dir.file("anim.gif"), encoder, &frames));
    int error = 0;
    GifFileType* gif = DGifOpenFileName(dir.file("anim.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    // No global table is expected, so each frame has to carry its own.
    EXPECT_EQ(gif->SColorMap, nullptr);
    const int delays[] = {10, 6};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(gif->SavedImages[i].ImageDesc.ColorMap, nullptr);
        // Blue of entry 0 equals the salt, 0 for the first frame and 1 for the second, which shows
        // that the tables were not swapped or shared.
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.ColorMap->Colors[0].Blue, i);
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, delays[i]);
    }
    DGifCloseFile(gif, &error);
}

TEST(OmbrithGif, RefusesWhatItCannotWrite) {
    TempFolder dir;
    CxImageGIF empty, encoder;
    EXPECT_FALSE(Write(dir.file("empty.gif"), empty, nullptr));
    std::vector<CxImage*> none;
    EXPECT_FALSE(Write(dir.file("none.gif"), encoder, &none));
    std::vector<CxImage*> withEmpty{&empty};
    EXPECT_FALSE(Write(dir.file("withempty.gif"), encoder, &withEmpty));
    CxImageGIF image;
    EXPECT_FALSE(image.CreateFromArray(kIndices, 3, 2, 24, 9, false));
    // A row step of 2 bytes cannot hold 3 pixels of 8 bits.
    EXPECT_FALSE(image.CreateFromArray(kIndices, 3, 2, 8, 2, false));
    CxImageGIF back;
    FILE* f = std::fopen(dir.file("none.gif").c_str(), "rb");
    CxIOFile file(f);
    EXPECT_FALSE(back.Decode(&file));
    if (f) std::fclose(f);
}

} // namespace
