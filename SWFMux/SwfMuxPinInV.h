// The video input "Video In" of the SWF multiplexer: each Sorenson H.263 picture becomes one
// VIDEOFRAME tag in the video queue, and a frame is delivered when one is ready. The pin copies
// what it needs and keeps no reference to the sample.
#pragma once
#include "dshow/streams.h"

class SwfMux;

class SwfMuxPinInV : public CBaseInputPin {
  public:
    explicit SwfMuxPinInV(SwfMux* pMux);
    ~SwfMuxPinInV() override;

    // MEDIATYPE_Stream, MEDIASUBTYPE_FlvH263, FORMAT_None: S_OK; E_INVALIDARG otherwise.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT EndOfStream() override;
    // Takes the sample whatever the filter's state: S_OK, E_POINTER without a sample,
    // E_OUTOFMEMORY when the picture could not be queued.
    HRESULT Receive(IMediaSample* pSample) override;

  private:
    SwfMux* m_pMux;
};
