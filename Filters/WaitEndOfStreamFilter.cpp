/*
 * Turns the arrival of the end of stream into a signalled event. The handle is taken at
 * construction and exchanged when the filter joins or leaves a graph. EndOfStream sets the event
 * and notes that in m_bSetThisRun; StopStreaming reads the flag to decide whether the event is
 * this filter's to clear.
 */
#include "Filters/WaitEndOfStreamFilter.h"

#include <new>

#include "Filters/VideoEndEvent.h"
#include "dshow/filters/filterclass.h"

WaitEndOfStreamFilter* WaitEndOfStreamFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    auto* filter = new (std::nothrow) WaitEndOfStreamFilter(pUnk, phr);
    if (!filter && phr) *phr = E_OUTOFMEMORY;
    return filter;
}

WaitEndOfStreamFilter::WaitEndOfStreamFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CTransInPlaceFilter(L"WaitEndOfStream Filter", pUnk, CLSID_WaitEndOfStreamFilter, phr, false),
      m_hVideoEnd(CreateVideoEndEvent()) {}

WaitEndOfStreamFilter::~WaitEndOfStreamFilter() {
    if (m_hVideoEnd) CloseHandle(m_hVideoEnd);
}

HRESULT WaitEndOfStreamFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
    HRESULT hr = CTransInPlaceFilter::JoinFilterGraph(pGraph, pName);
    if (FAILED(hr)) return hr;
    // Keeps the handle from being closed and exchanged while a holder of the receive lock is using
    // it.
    CAutoLock lock(&m_csReceive);
    HANDLE next = CreateVideoEndEvent(pGraph);
    if (m_hVideoEnd) CloseHandle(m_hVideoEnd);
    // A NULL handle is stored too and does not fail the join; EndOfStream then skips the event.
    m_hVideoEnd = next;
    // The flag spoke of the old event. Left true, the next stop would reset the new event although
    // this filter had not set it.
    m_bSetThisRun = false;
    return hr;
}

HRESULT WaitEndOfStreamFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT WaitEndOfStreamFilter::CheckInputType(const CMediaType* mtIn) {
    if (!mtIn) return E_POINTER;
    if (*mtIn->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
    if (*mtIn->Subtype() != MEDIASUBTYPE_RGB32) return E_FAIL;
    return S_OK;
}

HRESULT WaitEndOfStreamFilter::Transform(IMediaSample*) {
    return S_OK;
}

HRESULT WaitEndOfStreamFilter::EndOfStream() {
    // Without a handle the filter is a plain pass-through.
    if (m_hVideoEnd && SetEvent(m_hVideoEnd)) m_bSetThisRun = true;
    return CTransInPlaceFilter::EndOfStream();
}

HRESULT WaitEndOfStreamFilter::StopStreaming() {
    // When no end of stream came, the event stays as it is, whoever may have set it.
    if (m_bSetThisRun) {
        ResetEvent(m_hVideoEnd);
        m_bSetThisRun = false;
    }
    return CTransInPlaceFilter::StopStreaming();
}

HRESULT CreateWaitEndOfStreamFilter(void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = S_OK;
    WaitEndOfStreamFilter* filter = WaitEndOfStreamFilter::CreateInstance(nullptr, &hr);
    return HandOutFilter(filter, filter ? S_OK : hr, IID_IBaseFilter, ppFilter);
}
