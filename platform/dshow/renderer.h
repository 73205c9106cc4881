// CBaseRenderer: a filter with one input pin, "In", that consumes its samples.
//
// There is no reference clock: a running renderer renders each sample as it arrives; a paused
// one holds the sample that arrives (OnReceiveFirstSample) and renders it once the graph runs,
// or drops it when the graph stops or flushes.
//
// The pin passes each sample to Receive, which runs the input pin's checks
// (CBaseInputPin::Receive, through PrepareReceive) and then ShouldDrawSampleNow and
// DoRenderSample under the filter's locks. A failing Receive raises EC_ERRORABORT once (until
// the next stop or flush) and makes the pin refuse further samples.
//
// End of stream reaches EndOfStream, under both locks, only while the filter streams (not
// stopped, not flushing, no run-time error). EndOfStream raises EC_COMPLETE at once when the
// filter runs and no sample is pending, or when the filter next runs.
//
// A derived renderer answers CheckMediaType and DoRenderSample; it may replace Receive or
// EndOfStream and call the base's from its own.
#pragma once
#include "dshow/basepin.h"
#include "dshow/pospassthru.h"

class CBaseRenderer;

class CRendererInputPin : public CBaseInputPin {
  public:
    CRendererInputPin(CBaseRenderer* pRenderer, HRESULT* phr, LPCWSTR Name);

    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;

    IMemAllocator* Allocator() const { return m_pAllocator; }

  protected:
    CBaseRenderer* m_pRenderer;
};

class CBaseRenderer : public CBaseFilter {
  public:
    CBaseRenderer(REFCLSID RenderClass, LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr);
    ~CBaseRenderer() override;

    // IMediaSeeking, passed upstream (the current position is the last sample rendered).
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    virtual HRESULT GetMediaPositionInterface(REFIID riid, void** ppv);

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME StartTime) override;

    int GetPinCount() override;
    // The pin "In", made on the first call.
    CBasePin* GetPin(int n) override;
    HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;

    // --- What derived renderers override ---
    virtual HRESULT CheckMediaType(const CMediaType* pmt) = 0;
    virtual HRESULT DoRenderSample(IMediaSample* pMediaSample) = 0;
    virtual HRESULT SetMediaType(const CMediaType*) { return S_OK; }
    virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
    virtual HRESULT BreakConnect() { return S_OK; }
    virtual HRESULT OnStartStreaming() { return S_OK; }
    virtual HRESULT OnStopStreaming() { return S_OK; }
    // A sample arrived while paused.
    virtual void OnReceiveFirstSample(IMediaSample*) {}
    virtual void OnRenderStart(IMediaSample*) {}
    virtual void OnRenderEnd(IMediaSample*) {}
    // S_OK renders the sample now, S_FALSE drops it; without a clock the answer is always now.
    virtual HRESULT ShouldDrawSampleNow(IMediaSample* pMediaSample, REFERENCE_TIME* ptrStart,
                                        REFERENCE_TIME* ptrEnd);

    // The sample path: PrepareReceive (the checks; the sample becomes the pending one), then
    // Render once the filter runs.
    virtual HRESULT Receive(IMediaSample* pMediaSample);
    virtual HRESULT PrepareReceive(IMediaSample* pMediaSample);
    virtual HRESULT Render(IMediaSample* pMediaSample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();

    // EC_COMPLETE, once per stream.
    virtual HRESULT SendEndOfStream();
    virtual HRESULT NotifyEndOfStream();
    virtual HRESULT ResetEndOfStream();
    virtual HRESULT StartStreaming();
    virtual HRESULT StopStreaming();

    BOOL IsEndOfStream() const { return m_bEOS; }
    BOOL IsEndOfStreamDelivered() const { return m_bEOSDelivered; }
    BOOL IsStreaming() const { return m_bStreaming; }
    void SetAbortSignal(BOOL bAbort) { m_bAbort = bAbort; }
    CRendererInputPin* GetInputPin() { return m_pInputPin; }
    // The sample waiting to be rendered, with a reference the caller releases; NULL when none.
    IMediaSample* GetCurrentSample();

  protected:
    friend class CRendererInputPin;

    void ClearPendingSample(); // with m_RendererLock held

    CCritSec m_InterfaceLock;     // the filter's state lock; held while a sample is rendered
    CCritSec m_RendererLock;      // guards the pending sample and the end-of-stream state
    CAMEvent m_RenderEvent{TRUE}; // set when a paused Receive may go on
    CRendererInputPin* m_pInputPin = nullptr;
    CRendererPosPassThru* m_pPosition = nullptr;
    IMediaSample* m_pMediaSample = nullptr; // the pending sample, with a reference
    std::atomic<bool> m_bAbort{false};
    std::atomic<bool> m_bStreaming{false};
    std::atomic<bool> m_bEOS{false};
    std::atomic<bool> m_bEOSDelivered{false};
    std::atomic<bool> m_bInReceive{false};
};
