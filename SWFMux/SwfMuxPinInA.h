// The audio input "Audio In" of the SWF multiplexer: runs of Mp3Records
// (MEDIASUBTYPE_MPEG1Packet) are kept one element per record and cut into SOUNDSTREAMBLOCK tags,
// one per SWF frame, in the audio queue. At the end of the stream the records left over go out
// in last blocks, so no sound is lost. Every media type is refused when the rates cannot be
// paced.
#pragma once
#include "GenericDShow/Mux/MuxInputPin.h"

class SwfMux;

class SwfMuxPinInA : public MuxInputPin {
  public:
    explicit SwfMuxPinInA(SwfMux* pMux);
    ~SwfMuxPinInA() override;
};
