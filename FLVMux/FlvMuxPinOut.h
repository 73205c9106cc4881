// The multiplexer's output, "stream out": samples of whole FLV tags, interleaved by time, for the
// FLV file writer; the shared output pin of the muxers (MuxOutputPin) under its FLV name.
//
// The output hands each sample's reference over to the receiver and does not release it: the
// writer releases every sample it is given.
#pragma once
#include "GenericDShow/Mux/MuxOutputPin.h"

class FlvMuxPinOut : public MuxOutputPin {
  public:
    explicit FlvMuxPinOut(MuxFilter* pMux) : MuxOutputPin(L"FlvMuxPinOut", pMux) {}
    ~FlvMuxPinOut() override = default;
};
