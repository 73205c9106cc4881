// The FLV writer's input, "Stream in": takes any media type and appends each sample's bytes to
// the file.
//
// The pin takes over the caller's reference to every sample it is given and releases it before
// returning, written or not: its upstream, the FLV multiplexer, hands its reference over.
#pragma once
#include "dshow/streams.h"

class FlvWriter;

class FlvWriterPinIn : public CBaseInputPin {
  public:
    FlvWriterPinIn(FlvWriter* pWriter, CCritSec* pLock, HRESULT* phr);
    ~FlvWriterPinIn() override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT Receive(IMediaSample* pSample) override;
    // Reports the end of the export to the graph: EC_COMPLETE, then EC_USERABORT.
    HRESULT EndOfStream() override;

  private:
    FlvWriter* m_pWriter;
};
