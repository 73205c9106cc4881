// The multiplexer's video input, "Video In": one Sorenson H.263 picture per sample
// (MEDIASUBTYPE_FlvH263) becomes one FLV video tag; an empty picture too. The FLV multiplexer
// writes nothing to the log.
#pragma once
#include "GenericDShow/Mux/MuxInputPin.h"
#include "VideoEncoder/FlvH263MediaType.h"

class FlvMuxPinInV : public MuxInputPin {
  public:
    explicit FlvMuxPinInV(MuxFilter* pMux)
        : MuxInputPin(L"FlvMuxPinInV", pMux, MuxSide::Video, MEDIASUBTYPE_FlvH263) {}
};
