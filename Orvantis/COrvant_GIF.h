// The animated-GIF export: the library's GIF writer on the video, and the system's Null
// Renderer taking the sound when the host gives an audio pin.
#pragma once
#include "Orvantis/ExportObject.h"

class COrvant_GIF : public COrvantExport {
  public:
    using COrvantExport::COrvantExport;
    HRESULT RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) override;
};
