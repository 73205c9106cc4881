// The multiplexer's video input, "Video In": one Sorenson H.263 picture per sample
// (MEDIASUBTYPE_FlvH263) becomes one FLV video tag.
#pragma once
#include "dshow/streams.h"

class FlvMux;

class FlvMuxPinInV : public CBaseInputPin {
  public:
    explicit FlvMuxPinInV(FlvMux* pMux);
    ~FlvMuxPinInV() override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    // Takes the picture in any filter state; the sample is copied, not kept.
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;

  private:
    FlvMux* m_pMux;
};
