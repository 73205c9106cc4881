// IVideoFrameStep: stepping a paused graph on by frames. The filter graph manager offers it and
// hands each call to the step object given, else to the first filter of the graph that offers
// the interface itself; no platform filter steps frames, so a graph without such a filter
// answers E_NOTIMPL.
#pragma once
#include "com/unknown.h"

DEFINE_GUID(IID_IVideoFrameStep, 0xE46A9787, 0x2B71, 0x444D, 0xA4, 0xB5, 0x1F, 0xAB, 0x7B, 0x70, 0x8D, 0x6A);

struct IVideoFrameStep : IUnknown {
    ORVANTIS_IID(IID_IVideoFrameStep)
    // Steps dwFrames frames on and raises EC_STEP_COMPLETE when done.
    virtual HRESULT Step(DWORD dwFrames, IUnknown* pStepObject) = 0;
    // S_OK when the step object (or the graph) can step one frame (bMultiple 0) or several.
    virtual HRESULT CanStep(LONG bMultiple, IUnknown* pStepObject) = 0;
    virtual HRESULT CancelStep() = 0;
};
