// The FLV export: Sorenson H.263 video encoder, FLV multiplexer and FLV file writer, and the MP3
// encoder when the host gives an audio pin.
#pragma once
#include "Orvantis/ExportObject.h"

class COrvant_FLV : public COrvantExport {
  public:
    using COrvantExport::COrvantExport;
    HRESULT RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) override;
};
