// GifAccumFilter, "Torvel Gif File Writer": the renderer that ends the animated-GIF export. It
// takes RGB32 frames at the GIF's frame rate, scales them to the GIF's size when the input's
// differs, dithers them to the fixed palette and stores each in its accumulator; at the end of
// the stream it writes the animation. Configured through IGifAccum before its input connects.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/GifAccumulator.h"
#include "Filters/GifDitherQueue.h"
#include "Filters/GifFramePacer.h"
#include "Filters/IGifAccum.h"
#include "dshow/streams.h"

// {B4BA1C0E-8E74-43BF-8F9E-4A8333EAFA8C}
DEFINE_GUID(CLSID_GifAccumFilter, 0xB4BA1C0E, 0x8E74, 0x43BF, 0x8F, 0x9E, 0x4A, 0x83, 0x33, 0xEA, 0xFA, 0x8C);

class GifAccumFilter : public CBaseRenderer, public IGifAccum {
  public:
    // The filter with no reference; NULL when it cannot be allocated.
    static GifAccumFilter* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~GifAccumFilter() override;

    // Writes the animation (when a path is set), deletes the temporary files and ends the
    // stream. EC_GIFACCUM_EOS comes first; an animation that could not be written whole is
    // reported with EC_ERRORABORT before the renderer's EC_COMPLETE.
    HRESULT EndOfStream() override;
    // Takes or drops the frame; always S_OK.
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
    // RGB32 video with a VIDEOINFOHEADER(2) or MPEG(2)VIDEOINFO block; the first one accepted
    // fixes the GIF's size and begins the accumulator.
    HRESULT CheckMediaType(const CMediaType* pmt) override;

    // IGifAccum
    HRESULT SetGifAccumFilePath(const wchar_t* path) override;
    HRESULT GetGifAccumLastFrameTime(REFERENCE_TIME* time) override;
    HRESULT SetGifAccumSetQuality(int quality) override;
    HRESULT SetGifAccumSetFPS(int fps) override;
    HRESULT SetGifAccumSetResolution(int width, int height) override;

  private:
    GifAccumFilter(LPUNKNOWN pUnk, HRESULT* phr);
    int InputRows() const;
    // Whether a sample of length bytes at data can give a frame (enough bytes, sizes in range).
    bool CanMakeFrame(const BYTE* data, LONG length) const;
    // The frame at the output size, bottom row first, into m_frame, from a sample that can give
    // one; false when the scaling fails.
    bool MakeWorkingFrame(const BYTE* data);
    bool ScaleFrame(const BYTE* data, int inRows, bool topDown);
    // Stores a dithered frame in the accumulator, in the order the frames came, and gives the
    // frame before it its delay.
    void TakeFrame(const GifDitherQueue::Frame& frame);
    // The last frame's delay, to the end of the stream.
    void EndLastFrame();

    CCritSec m_csSettings;
    GifAccumulator m_accumulator;
    int m_configured = 0;
    int m_outWidth = 0;
    int m_outHeight = 0;
    int m_inWidth = 0;
    int m_inHeight = 0;
    wchar_t m_path[MAX_PATH] = {};
    int m_quality = 0;
    GifFramePacer m_pacer;
    bool m_added = false;  // a frame has reached the accumulator
    int64_t m_addedAt = 0; // when the last one shows, in hundredths
    int m_resize = 0;
    std::vector<uint8_t> m_frame;
    // Frames in flight to the dithering workers (made with the first frame); under the settings lock.
    std::unique_ptr<GifDitherQueue> m_dither;
};

// Creates the writer and hands out its IBaseFilter through ppFilter (E_OUTOFMEMORY when it
// cannot be allocated).
HRESULT CreateGifAccumFilter(void** ppFilter);
