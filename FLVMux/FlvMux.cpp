#include "FLVMux/FlvMux.h"
#include "dshow/filters/filterclass.h"

#include <new>

FlvMux* FlvMux::CreateInstance(BOOL hasAudio, int fps, HRESULT* phr) {
    HRESULT hr = S_OK;
    FlvMux* filter = nullptr;
    // The frame period is 1000 / fps milliseconds.
    if (fps <= 0) {
        hr = E_INVALIDARG;
    } else {
        filter = new (std::nothrow) FlvMux(hasAudio != FALSE, fps);
        if (!filter) hr = E_OUTOFMEMORY;
    }
    if (phr) *phr = hr;
    return filter;
}

FlvMux::FlvMux(bool hasAudio, int fps)
    : CBaseFilter(L"Flv Muxer", nullptr, &m_csFilter, CLSID_FlvMux), m_interleaver(hasAudio, fps),
      m_pinV(this, &m_csStreaming, nullptr), m_pinA(this, &m_csStreaming, nullptr),
      m_pinOut(this, &m_csStreaming, nullptr) {}

FlvMux::~FlvMux() = default;

HRESULT FlvMux::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int FlvMux::GetPinCount() {
    return 3;
}

CBasePin* FlvMux::GetPin(int n) {
    switch (n) {
    case 0:
        return &m_pinV;
    case 1:
        return &m_pinOut;
    case 2:
        return &m_pinA;
    default:
        return nullptr;
    }
}

bool FlvMux::PushVideoPacket(const uint8_t* picture, size_t n, bool keyFrame) {
    CAutoLock lock(&m_csFilter);
    return m_interleaver.AddVideo(picture, n, keyFrame);
}

bool FlvMux::PushAudioPacket(const uint8_t* records, size_t n) {
    CAutoLock lock(&m_csFilter);
    return m_interleaver.AddAudio(records, n);
}

bool FlvMux::EndVideo() {
    CAutoLock lock(&m_csFilter);
    return m_interleaver.EndVideo();
}

bool FlvMux::EndAudio() {
    CAutoLock lock(&m_csFilter);
    return m_interleaver.EndAudio();
}

HRESULT FlvMux::DeliverQueued() {
    return m_pinOut.DeliverPending();
}

HRESULT CreateFlvMux(BOOL hasAudio, int fps, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = E_FAIL;
    FlvMux* filter = FlvMux::CreateInstance(hasAudio, fps, &hr);
    return HandOutFilter(filter, hr, IID_IBaseFilter, ppFilter);
}
