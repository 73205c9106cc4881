#include "SWFMux/SwfMux.h"

#include <new>

#include "SWFMux/SwfSoundPacer.h"
#include "dshow/filters/filterclass.h"

HRESULT CreateSwfMux(BOOL bAudioPresent, int nSampleRate, int nFps, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    if (bAudioPresent && !SwfSoundPacer::AcceptsRates(nSampleRate, nFps)) return E_INVALIDARG;
    SwfMux* pMux = SwfMux::CreateInstance(nullptr, bAudioPresent, nSampleRate, nFps);
    return HandOutFilter(pMux, S_OK, IID_IBaseFilter, ppFilter);
}

SwfMux* SwfMux::CreateInstance(LPUNKNOWN pUnk, BOOL bAudioPresent, int nSampleRate, int nFps) {
    try {
        return new (std::nothrow) SwfMux(bAudioPresent, nSampleRate, nFps, pUnk);
    } catch (const std::bad_alloc&) { // a pin's own allocations
        return nullptr;
    }
}

SwfMux::SwfMux(BOOL bAudioPresent, int nSampleRate, int nFps, LPUNKNOWN pUnk)
    : CBaseFilter(L"Swf Muxer", pUnk, &m_csFilter, CLSID_SwfMux), m_pinVideo(this),
      m_pinAudio(this, nSampleRate, nFps), m_pinOut(this, bAudioPresent) {}

SwfMux::~SwfMux() = default;

HRESULT SwfMux::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int SwfMux::GetPinCount() {
    return 3;
}

CBasePin* SwfMux::GetPin(int n) {
    switch (n) {
    case 0:
        return &m_pinVideo;
    case 1:
        return &m_pinOut;
    case 2:
        return &m_pinAudio;
    default:
        return nullptr;
    }
}

void SwfMux::PushVideoChunk(SwfMuxChunk chunk) {
    CAutoLock lock(&m_csFilter);
    m_queues.m_lstVideo.push_back(std::move(chunk));
}

void SwfMux::PushAudioChunk(SwfMuxChunk chunk) {
    CAutoLock lock(&m_csFilter);
    m_queues.m_lstAudio.push_back(std::move(chunk));
}

HRESULT SwfMux::DeliverQueued() {
    return m_pinOut.DeliverPending();
}
