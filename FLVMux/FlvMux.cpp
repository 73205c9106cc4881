/*
 * Builds the multiplexer from its interleaver and three pins, and refuses a frame rate that gives
 * no valid period.
 */
#include "FLVMux/FlvMux.h"

#include <new>

#include "dshow/filters/filterclass.h"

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

// The base class is constructed before the members whose addresses it receives, so its constructor
// may keep these pointers but must not use the objects behind them.
FlvMux::FlvMux(bool hasAudio, int fps)
    : MuxFilter(L"Flv Muxer", nullptr, CLSID_FlvMux, &m_interleaver, &m_pinV, &m_pinOut, &m_pinA),
      m_interleaver(hasAudio, fps), m_pinV(this), m_pinA(this), m_pinOut(this) {}

FlvMux::~FlvMux() = default;

HRESULT CreateFlvMux(BOOL hasAudio, int fps, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = E_FAIL;
    FlvMux* filter = FlvMux::CreateInstance(hasAudio, fps, &hr);
    return HandOutFilter(filter, hr, IID_IBaseFilter, ppFilter);
}
