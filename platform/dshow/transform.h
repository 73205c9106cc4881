// CTransformFilter: a filter with one input pin ("XForm In") and one output pin ("XForm Out")
// that turns each input sample into one output sample.
//
// A derived filter answers CheckInputType, CheckTransform, GetMediaType (the output types),
// DecideBufferSize (the output buffers) and Transform. The input is connected first; the output
// offers and accepts only types that CheckTransform allows with the input's type.
//
// Streaming, on the upstream thread and under m_csReceive: a sample that passes the input pin's
// checks (CBaseInputPin::Receive) goes to Receive, which takes an empty output sample, copies
// the input's times, media times and sync-point, discontinuity and preroll flags to it and calls
// Transform(in, out). S_OK delivers the output sample downstream; S_FALSE delivers nothing,
// answers S_OK upstream and raises EC_QUALITY_CHANGE once per run; a failure goes back
// upstream. End of stream reaches EndOfStream only while the filter streams (output connected,
// not stopped, not flushing, no run-time error); EndOfStream passes it downstream.
#pragma once
#include "dshow/basepin.h"
#include "dshow/pospassthru.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
  public:
    CTransformInputPin(LPCWSTR pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr, LPCWSTR pName);

    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    // CheckInputType, and CheckTransform with the output's type when the output is connected.
    HRESULT CheckMediaType(const CMediaType* mtIn) override;
    HRESULT SetMediaType(const CMediaType* mt) override;

    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    // VFW_E_NOT_CONNECTED while the output is not connected, then the base checks.
    HRESULT CheckStreaming() override;

    CMediaType& CurrentMediaType() { return m_mt; }

  protected:
    CTransformFilter* m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
  public:
    CTransformOutputPin(LPCWSTR pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr, LPCWSTR pName);
    ~CTransformOutputPin() override;

    // IMediaSeeking, passed upstream through the input pin.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // E_UNEXPECTED while the input is not connected.
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    // CheckTransform with the input's type; E_INVALIDARG while the input is not connected.
    HRESULT CheckMediaType(const CMediaType* mtOut) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    // The filter's GetMediaType; none while the input is not connected.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

    CMediaType& CurrentMediaType() { return m_mt; }

  protected:
    CTransformFilter* m_pTransformFilter;
    CPosPassThru* m_pPosition = nullptr;
};

class CTransformFilter : public CBaseFilter {
  public:
    CTransformFilter(LPCWSTR pName, LPUNKNOWN pUnk, REFCLSID clsid);
    ~CTransformFilter() override;

    int GetPinCount() override;
    // 0 the input, 1 the output; the pins are made on the first call.
    CBasePin* GetPin(int n) override;
    HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;

    // Stop waits for a Receive in progress (under m_csReceive) after the input has refused new
    // samples; StartStreaming and StopStreaming run when streaming starts and ends.
    HRESULT Stop() override;
    HRESULT Pause() override;

    // --- What derived filters override ---
    // Transforms one sample. S_OK delivers pOut, S_FALSE drops it.
    virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut);
    virtual HRESULT CheckInputType(const CMediaType* mtIn) = 0;
    virtual HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) = 0;
    virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) = 0;

    virtual HRESULT StartStreaming() { return S_OK; }
    virtual HRESULT StopStreaming() { return S_OK; }
    // A quality message from downstream; S_FALSE lets it go further upstream.
    virtual HRESULT AlterQuality() { return S_FALSE; }
    virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
    virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
    virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }

    // The sample path, under m_csReceive.
    virtual HRESULT Receive(IMediaSample* pSample);
    // An empty output sample carrying the input's times and flags.
    virtual HRESULT InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  protected:
    friend class CTransformInputPin;
    friend class CTransformOutputPin;

    BOOL m_bEOSDelivered = FALSE;   // end of stream went downstream for an unconnected input
    BOOL m_bSampleSkipped = FALSE;  // the last Transform answered S_FALSE
    BOOL m_bQualityChanged = FALSE; // EC_QUALITY_CHANGE was raised in this run

    CCritSec m_csFilter;  // the state lock
    CCritSec m_csReceive; // held through Receive and end of stream

    CTransformInputPin* m_pInput = nullptr;
    CTransformOutputPin* m_pOutput = nullptr;
};
