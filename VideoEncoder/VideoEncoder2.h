// VideoEncoder2: the transform filter that codes RGB32 frames of a fixed size into Sorenson
// H.263 pictures, one picture per output sample, key frames marked as sync points.
//
// The frame size comes from the factory, never from the media type: every frame is read as
// width x height pixels at a stride of width x 4 bytes. Only the row order comes from the type:
// bottom row first, or top row first when the VIDEOINFOHEADER's height is negative (the type a
// sample carries holds from that sample on).
#pragma once
#include <memory>
#include <optional>

#include "VideoEncoder/FlvH263MediaType.h"
#include "dshow/streams.h"

class H263Coder;

// {CD2CD068-8392-44FE-838C-AC602819C398}
DEFINE_GUID(CLSID_VideoEncoder2, 0xCD2CD068, 0x8392, 0x44FE, 0x83, 0x8C, 0xAC, 0x60, 0x28, 0x19, 0xC3, 0x98);

class VideoEncoder2 : public CTransformFilter {
  public:
    // The filter with no reference, or NULL: *phr is E_OUTOFMEMORY when the filter or its buffers
    // cannot be had, E_INVALIDARG for a size the coder cannot code.
    static VideoEncoder2* CreateInstance(int width, int height, int quality, int keyframe, LPUNKNOWN pUnk,
                                         HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~VideoEncoder2() override;
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

    // Codes one frame: S_OK with a picture in pOut, S_FALSE for a frame without data (dropped,
    // the coder untouched), VFW_E_BUFFER_OVERFLOW for a picture longer than pOut's buffer.
    HRESULT Encode(IMediaSample* pIn, IMediaSample* pOut);

  private:
    VideoEncoder2(std::unique_ptr<H263Coder> coder, LPUNKNOWN pUnk);
    std::unique_ptr<H263Coder> m_coder;
    // The row order of the last type a sample carried; none: the connection's.
    std::optional<bool> m_sampleTopDown;
};

// Creates the filter and hands out its IBaseFilter, the object's only reference, through ppFilter.
HRESULT CreateVideoEncoder2(int width, int height, int quality, int keyframe, void** ppFilter);
