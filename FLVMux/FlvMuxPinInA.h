// The multiplexer's audio input, "Audio In": every Mp3Record of a sample
// (MEDIASUBTYPE_MPEG1Packet) becomes one FLV audio tag. A run whose last record runs past the
// sample is taken up to that record.
#pragma once
#include "GenericDShow/Mux/MuxInputPin.h"

class FlvMuxPinInA : public MuxInputPin {
  public:
    explicit FlvMuxPinInA(MuxFilter* pMux)
        : MuxInputPin(L"FlvMuxPinInA", pMux, MuxSide::Audio, MEDIASUBTYPE_MPEG1Packet) {}
};
