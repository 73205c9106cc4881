// The SWF export: Sorenson H.263 video encoder, SWF multiplexer and SWF file writer, and the MP3
// encoder when the host gives an audio pin.
#pragma once
#include "Orvantis/ExportObject.h"

class COrvant_SWF : public COrvantExport {
  public:
    using COrvantExport::COrvantExport;
    HRESULT RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) override;
};
