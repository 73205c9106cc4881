// The output pin "stream out" of the SWF multiplexer: the shared output pin of the muxers
// (MuxOutputPin). After each arrival on an input pin it delivers at most one SWF frame, one
// frame per media sample (a frame larger than a sample spread whole over several), to the SWF
// writer; at the end of the later input every frame still due and then the end of stream.
//
// The reference of a delivered sample passes to the receiver, which releases it (the SWF writer
// releases every sample it is given); the pin releases only a sample it did not deliver.
#pragma once
#include "GenericDShow/Mux/MuxOutputPin.h"

class SwfMuxPinOut : public MuxOutputPin {
  public:
    // One buffer of this size holds any frame the inputs normally produce.
    static constexpr LONG kBufferSize = kBufferBytes;

    explicit SwfMuxPinOut(MuxFilter* pMux) : MuxOutputPin(nullptr, pMux) {}
    ~SwfMuxPinOut() override = default;
};
