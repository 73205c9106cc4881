// SilenceSourceAudioFilter: a push source whose one pin, "SourceAudioFilter Out", produces 8-bit
// mono PCM silence at 8000 Hz, sample after sample, until the end-of-video event is set; then
// it ends its stream. It feeds a writer's audio input when the host has no audio to give.
#pragma once
#include "dshow/streams.h"

// {D87F3B0B-0423-44A2-B70E-141D23142C63}
DEFINE_GUID(CLSID_SilenceSourceAudioFilter, 0xD87F3B0B, 0x0423, 0x44A2, 0xB7, 0x0E, 0x14, 0x1D, 0x23, 0x14,
            0x2C, 0x63);

class SilenceSourceAudioFilter;

class SourceAudioFilter : public CSourceStream {
  public:
    // The bytes of each sample the pin asks its allocator for.
    static constexpr LONG kBufferSize = 16384;

    SourceAudioFilter(HRESULT* phr, SilenceSourceAudioFilter* pFilter);
    ~SourceAudioFilter() override;

    // The pin's handle of the end-of-video event (NULL when it could not be had).
    HANDLE EventHandle() const { return m_hVideoEnd; }

    // Fills the sample with silence and stamps it; S_FALSE once the event is set.
    HRESULT FillBuffer(IMediaSample* pSample) override;
    // The one type the pin offers and accepts: 8-bit mono PCM at 8000 Hz.
    HRESULT GetMediaType(CMediaType* pMediaType) override;
    using CSourceStream::GetMediaType;
    // One buffer of kBufferSize bytes; E_FAIL when the allocator grants less.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;

    // Takes the end-of-video event of the graph (of the fixed name for none).
    void UseEventOf(IFilterGraph* pGraph);

  protected:
    // Each run of the worker thread starts its stream at time 0 with COM initialised.
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;

  private:
    SilenceSourceAudioFilter* m_pSilence; // not owned
    // On the worker thread only, under the fill lock.
    BOOL m_bStarted = FALSE;
    REFERENCE_TIME m_rtNextStart = 0; // 100-ns units
    LONGLONG m_llNextMediaTime = 0;   // sample frames
    HANDLE m_hVideoEnd;               // owned for the pin's life
    bool m_bComInitialised = false;
};

class SilenceSourceAudioFilter : public CSource {
  public:
    // The filter with no reference, or NULL with E_OUTOFMEMORY through phr. A filter whose pin
    // could not be made comes back with the failure through phr and no pin.
    static SilenceSourceAudioFilter* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~SilenceSourceAudioFilter() override;
    // Its pin takes the end-of-video event of the graph it joins (of the fixed name when it leaves).
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;

    SourceAudioFilter* Pin() const { return m_pPin; }

  private:
    friend class SourceAudioFilter;
    SilenceSourceAudioFilter(LPUNKNOWN pUnk, HRESULT* phr);

    CCritSec m_csFill; // taken by the pin's worker thread only
    SourceAudioFilter* m_pPin = nullptr;
};

// Creates the filter and hands out its IBaseFilter with one reference through ppFilter.
HRESULT CreateSilenceSourceFilter(void** ppFilter);
