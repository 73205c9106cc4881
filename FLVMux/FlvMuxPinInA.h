// The multiplexer's audio input, "Audio In": every Mp3Record of a sample
// (MEDIASUBTYPE_MPEG1Packet) becomes one FLV audio tag.
#pragma once
#include "dshow/streams.h"

class FlvMux;

class FlvMuxPinInA : public CBaseInputPin {
  public:
    explicit FlvMuxPinInA(FlvMux* pMux);
    ~FlvMuxPinInA() override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    // Takes the records in any filter state; the sample is copied, not kept. E_INVALIDARG for a
    // run whose last record runs past the sample (the whole records before it are taken).
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;

  private:
    FlvMux* m_pMux;
};
