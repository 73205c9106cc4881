// WaitEndOfStreamFilter, "WaitEndOfStream Filter": passes RGB32 video through untouched and sets
// the end-of-video event when the end of the stream reaches it, before passing the end on.
#pragma once
#include "dshow/streams.h"

// {0EC95703-CDC0-4B36-9D6D-19F442051132}
DEFINE_GUID(CLSID_WaitEndOfStreamFilter, 0x0EC95703, 0xCDC0, 0x4B36, 0x9D, 0x6D, 0x19, 0xF4, 0x42, 0x05, 0x11,
            0x32);

class WaitEndOfStreamFilter : public CTransInPlaceFilter {
  public:
    // The filter with no reference, or NULL with E_OUTOFMEMORY through phr.
    static WaitEndOfStreamFilter* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~WaitEndOfStreamFilter() override;

    // FORMAT_VideoInfo (else E_INVALIDARG) with MEDIASUBTYPE_RGB32 (else E_FAIL).
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    // Sets the event, then passes the end of stream downstream.
    HRESULT EndOfStream() override;
    // The sample goes on as it came.
    HRESULT Transform(IMediaSample* pSample) override;
    using CTransInPlaceFilter::Transform;

    // Takes the end-of-video event of the graph it joins (of the fixed name when it leaves).
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;

    // The filter's own handle of the event (NULL when it could not be had).
    HANDLE EventHandle() const { return m_hVideoEnd; }

  protected:
    // A stop after a run whose video ended clears the event, so that the next run of this
    // graph, or the next export, does not find its silence already over.
    HRESULT StopStreaming() override;

  private:
    WaitEndOfStreamFilter(LPUNKNOWN pUnk, HRESULT* phr);

    HANDLE m_hVideoEnd;
    bool m_bSetThisRun = false; // under the receive lock
};

// Creates the filter and hands out its IBaseFilter with one reference through ppFilter.
HRESULT CreateWaitEndOfStreamFilter(void** ppFilter);
