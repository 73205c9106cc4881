/*
 * Creates the filter: CreateSwfMux checks the arguments, CreateInstance allocates, and
 * HandOutFilter passes on the result.
 */
#include "SWFMux/SwfMux.h"

#include <new>

#include "SWFMux/SwfSoundPacer.h"
#include "dshow/filters/filterclass.h"

HRESULT CreateSwfMux(BOOL bAudioPresent, int nSampleRate, int nFps, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    // The rates matter only for pacing sound, so a movie without sound is accepted even with a
    // sample rate of 0.
    if (bAudioPresent && !SwfSoundPacer::AcceptsRates(nSampleRate, nFps)) return E_INVALIDARG;
    SwfMux* pMux = SwfMux::CreateInstance(nullptr, bAudioPresent, nSampleRate, nFps);
    return HandOutFilter(pMux, S_OK, IID_IBaseFilter, ppFilter);
}

SwfMux* SwfMux::CreateInstance(LPUNKNOWN pUnk, BOOL bAudioPresent, int nSampleRate, int nFps) {
    try {
        return new (std::nothrow) SwfMux(bAudioPresent, nSampleRate, nFps, pUnk);
    } catch (const std::bad_alloc&) { // the logic's own allocations
        return nullptr;
    }
}

// The base class is built before the members, so the addresses passed to it point at objects not
// yet constructed and may only be stored at that point.
SwfMux::SwfMux(BOOL bAudioPresent, int nSampleRate, int nFps, LPUNKNOWN pUnk)
    : MuxFilter(L"Swf Muxer", pUnk, CLSID_SwfMux, &m_logic, &m_pinVideo, &m_pinOut, &m_pinAudio),
      m_logic(bAudioPresent != FALSE, nSampleRate, nFps), m_pinVideo(this), m_pinAudio(this), m_pinOut(this) {
}

SwfMux::~SwfMux() = default;
