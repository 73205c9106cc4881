// The video input "Video In" of the SWF multiplexer: each Sorenson H.263 picture
// (MEDIASUBTYPE_FlvH263) becomes one VIDEOFRAME tag in the video queue; an empty sample is logged
// and dropped without using a frame number.
#pragma once
#include "GenericDShow/Mux/MuxInputPin.h"

class SwfMux;

class SwfMuxPinInV : public MuxInputPin {
  public:
    explicit SwfMuxPinInV(SwfMux* pMux);
    ~SwfMuxPinInV() override;
};
