// The audio input "Audio In" of the SWF multiplexer: runs of Mp3Records are kept one element per
// record and cut into SOUNDSTREAMBLOCK tags, one per SWF frame, in the audio queue. At the end of
// the stream the records left over go out in last blocks, so no sound is lost. The pin copies
// what it needs and keeps no reference to the sample.
#pragma once
#include "dshow/streams.h"

class SwfMux;

class SwfMuxPinInA : public CBaseInputPin {
  public:
    explicit SwfMuxPinInA(SwfMux* pMux);
    ~SwfMuxPinInA() override;

    // MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Packet, FORMAT_None: S_OK; E_INVALIDARG otherwise, and
    // for every type when the rates cannot be paced.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT EndOfStream() override;
    // Takes the sample whatever the filter's state: S_OK, E_POINTER without a sample,
    // E_OUTOFMEMORY when the records could not be queued.
    HRESULT Receive(IMediaSample* pSample) override;

  private:
    SwfMux* m_pMux;
};
