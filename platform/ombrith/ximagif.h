// The GIF codec of Ombrith, over giflib: single images and animations with 8-bit indices.
#pragma once
#include <string>

#include "ombrith/ximage.h"

class CxImageGIF : public CxImage {
  public:
    CxImageGIF() : CxImage(CXIMAGE_FORMAT_GIF) {}

    // One image as a GIF89a file with a global colour table (padded to 256 entries).
    bool Encode(CxFile* hFile);
    // An animation of pagecount images in order, each with its delay, its colour table as a
    // local table when bLocalColorMap (else the first image's as the global one), and the loop
    // count of this encoder (0: for ever). The screen is the size of the first image; every
    // image must have pixels. false when there is nothing to write.
    bool Encode(CxFile* hFile, CxImage** pImages, int pagecount, bool bLocalColorMap = false,
                bool bLocalDispMeth = false);
    // The first image of a GIF with its indices and its colour table (local, else global), and
    // its delay when it has one.
    bool Decode(CxFile* hFile);

    void SetLoops(int loops) { m_loops = loops; }
    int GetLoops() const { return m_loops; }
    void SetDisposalMethod(int dm) { m_disposal = dm; }
    int GetDisposalMethod() const { return m_disposal; }
    void SetComment(const char* comment) { m_comment = comment ? comment : ""; }
    const std::string& GetComment() const { return m_comment; }

  private:
    friend class CxGifAnimation;
    int m_loops = 0;
    int m_disposal = 0;
    std::string m_comment;
};

// An animation written frame by frame, so that its frames need not be in memory together: the
// bytes are those of CxImageGIF::Encode(file, images, count, localColorMap) with the same frames.
// The screen takes the first frame's size; the loop count and disposal are the settings'.
class CxGifAnimation {
  public:
    CxGifAnimation(CxFile* hFile, const CxImageGIF& settings, bool bLocalColorMap);
    ~CxGifAnimation();
    CxGifAnimation(const CxGifAnimation&) = delete;
    CxGifAnimation& operator=(const CxGifAnimation&) = delete;
    // Appends one frame (it must have pixels); false once anything failed.
    bool Add(const CxImage& image);
    // Completes the file; false when nothing was added or anything failed.
    bool End();

  private:
    struct State;
    State* m_state;
};
