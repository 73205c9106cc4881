#include "GenericDShow/CommonUtils/SeekingUtils.h"

#include <cmath>
#include <cwchar>

#include "dshow/framestep.h"

namespace Dsh {

HRESULT AdvanceOneFrame(IMediaSeeking* pMS, double dFps, int nFrame) {
    if (!pMS) return E_POINTER;
    LONGLONG target = 0;
    if (SUCCEEDED(pMS->SetTimeFormat(&TIME_FORMAT_FRAME))) {
        HRESULT hr = pMS->GetCurrentPosition(&target);
        if (FAILED(hr)) return hr;
        ++target;
    } else {
        // A rate of zero or one that is not a number gives no time at all; a negative rate gives
        // a time before the start, which the seeking object judges.
        if (dFps == 0 || !std::isfinite(dFps)) return E_INVALIDARG;
        // The middle of the frame: its start plus half a frame, each truncated toward zero.
        double start = double(LONGLONG(nFrame) * UNITS) / dFps;
        double half = double(UNITS) / dFps * 0.5;
        if (!(std::fabs(start) < 9.0e18) || !(std::fabs(half) < 9.0e18)) return E_INVALIDARG;
        target = LONGLONG(start) + LONGLONG(half);
    }
    return pMS->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT FormatDurationText(IMediaSeeking* pMS, LPWSTR pszText) {
    if (!pMS) return E_NOINTERFACE;
    if (!pszText) return E_POINTER;
    std::swprintf(pszText, kDurationTextChars, L"<00:00.000>");
    if (pMS->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME) != S_OK) return E_NOINTERFACE;
    GUID saved;
    HRESULT hr = pMS->GetTimeFormat(&saved);
    if (FAILED(hr)) return hr;
    hr = pMS->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    if (FAILED(hr)) return hr;
    LONGLONG duration = 0;
    hr = pMS->GetDuration(&duration);
    if (FAILED(hr)) return hr;
    if (saved != TIME_FORMAT_MEDIA_TIME) {
        hr = pMS->SetTimeFormat(&saved);
        if (FAILED(hr)) return hr;
    }
    LONGLONG ms = duration / 10000, seconds = ms / 1000, minutes = seconds / 60;
    std::swprintf(pszText, kDurationTextChars, L"%02lldm:%02lld.%03llds", minutes, seconds % 60, ms % 1000);
    return hr;
}

bool CanStepFrames(IUnknown* pGraph) {
    if (!pGraph) return false;
    CComPtr<IVideoFrameStep> step;
    if (FAILED(pGraph->QueryInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&step))) || !step)
        return false;
    return step->CanStep(0, nullptr) == S_OK;
}

} // namespace Dsh
