// The pins: CBasePin (connection and media type negotiation), CBaseInputPin (the transport of a
// receiving pin, with the streaming checks of Receive) and CBaseOutputPin (allocator
// negotiation and delivery).
//
// Connection, as IPin::Connect runs it on an output pin: with a complete media type only that
// type is tried; otherwise each type the output pin offers (GetMediaType 0, 1, ...) and then
// each type the input pin offers, that agrees with the partial type if one was given. A type is
// tried with CheckConnect and CheckMediaType on the output pin, ReceiveConnection on the input
// pin (its CheckConnect, CheckMediaType, SetMediaType, CompleteConnect), then CompleteConnect on
// the output pin, which negotiates the allocator. Any failure undoes the attempt with
// BreakConnect on both sides.
//
// A pin's reference count is its filter's: pins live as long as their filter.
#pragma once
#include <atomic>

#include "dshow/allocator.h"
#include "dshow/basefilter.h"
#include "dshow/mediatype.h"

class CBasePin : public CUnknown, public IPin {
  public:
    // pLock guards the connection (usually the filter's state lock). pName: the pin's name,
    // copied (at most MAX_PIN_NAME - 1 characters).
    CBasePin(LPCWSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName,
             PIN_DIRECTION dir);
    ~CBasePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // IPin. Connect: VFW_E_ALREADY_CONNECTED, VFW_E_NOT_STOPPED while the filter runs,
    // VFW_E_NO_ACCEPTABLE_TYPES when no type suits both pins (or the first failure that was not
    // a refused type), VFW_E_TYPE_NOT_ACCEPTED for a refused complete type.
    HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pPin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT QueryPinInfo(PIN_INFO* pInfo) override;
    HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override;
    HRESULT QueryId(LPWSTR* Id) override;
    // S_OK when CheckMediaType accepts the type, else S_FALSE.
    HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    // The types of GetMediaType.
    HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
    HRESULT EndOfStream() override; // S_OK
    // Records the segment (CurrentStartTime, CurrentStopTime, CurrentRate).
    HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

    // --- What derived pins override ---
    // S_OK accepts a type; anything else refuses it.
    virtual HRESULT CheckMediaType(const CMediaType* pmt) = 0;
    // Records the agreed type (CurrentMediaType).
    virtual HRESULT SetMediaType(const CMediaType* pmt);
    // The other pin must have the other direction: VFW_E_INVALID_DIRECTION.
    virtual HRESULT CheckConnect(IPin* pPin);
    // Undoes CheckConnect and CompleteConnect.
    virtual HRESULT BreakConnect();
    // The type is agreed on both sides.
    virtual HRESULT CompleteConnect(IPin* pReceivePin);
    // The types the pin proposes: S_OK for a type at iPosition, VFW_S_NO_MORE_ITEMS past the
    // last one. The default proposes none (E_UNEXPECTED).
    virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType);
    virtual LONG GetMediaTypeVersion() { return m_TypeVersion; }
    void IncrementTypeVersion() { ++m_TypeVersion; }
    // Called by the filter on connected pins: Active when streaming starts (stopped to paused),
    // Inactive when it stops, Run when the filter runs.
    virtual HRESULT Active();
    virtual HRESULT Inactive();
    virtual HRESULT Run(REFERENCE_TIME tStart);

    BOOL IsConnected() const { return m_Connected != nullptr; }
    // The connected pin, without a reference.
    IPin* GetConnected() const { return m_Connected; }
    BOOL IsStopped() const { return m_pFilter->m_State == State_Stopped; }
    CMediaType& CurrentMediaType() { return m_mt; }
    LPWSTR Name() { return m_pName; }
    PIN_DIRECTION Direction() const { return m_dir; }
    REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
    REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
    double CurrentRate() const { return m_dRate; }
    BOOL CanReconnectWhenActive() const { return m_bCanReconnectWhenActive; }
    void SetReconnectWhenActive(bool bCanReconnect) { m_bCanReconnectWhenActive = bCanReconnect; }

  protected:
    virtual HRESULT AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt);
    virtual HRESULT AttemptConnection(IPin* pReceivePin, const CMediaType* pmt);
    virtual HRESULT TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum);
    HRESULT DisconnectInternal();

    WCHAR* m_pName;
    IPin* m_Connected = nullptr; // held with a reference
    PIN_DIRECTION m_dir;
    CCritSec* m_pLock;
    std::atomic<bool> m_bRunTimeError{false}; // a streaming error was raised; cleared by Inactive, EndFlush
    bool m_bCanReconnectWhenActive = false;
    bool m_bTryMyTypesFirst = true; // a connecting pin offers its own types before the other pin's
    CBaseFilter* m_pFilter;
    std::atomic<LONG> m_TypeVersion{1};
    CMediaType m_mt; // the connection's type
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tStop = 0x7FFFFFFFFFFFFFFFLL;
    double m_dRate = 1.0;
};

// The media type enumerator of a CBasePin: walks GetMediaType from position 0.
class CEnumMediaTypes : public CUnknown, public IEnumMediaTypes {
  public:
    CEnumMediaTypes(CBasePin* pPin, CEnumMediaTypes* pEnumMediaTypes);
    ~CEnumMediaTypes() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) override;
    HRESULT Skip(ULONG cMediaTypes) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** ppEnum) override;

  private:
    CBasePin* m_pPin; // held with a reference
    std::atomic<int> m_Position{0};
};

// A new standard allocator (CMemAllocator) with one reference.
HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator);

class CBaseInputPin : public CBasePin, public IMemInputPin {
  public:
    CBaseInputPin(LPCWSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName);
    ~CBaseInputPin() override;

    DECLARE_IUNKNOWN
    // IMemInputPin, then IPin.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMemInputPin
    // The allocator NotifyAllocator gave, else a CMemAllocator of the pin's own.
    HRESULT GetAllocator(IMemAllocator** ppAllocator) override;
    HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override; // E_NOTIMPL: none
    // The checks every receiving pin runs first, then S_OK: E_POINTER without a sample,
    // VFW_E_WRONG_STATE while stopped, S_FALSE while flushing,
    // VFW_E_RUNTIME_ERROR after a streaming error. A sample announcing a type that
    // CheckMediaType refuses ends the stream (EndOfStream), raises EC_ERRORABORT and gives
    // VFW_E_INVALIDMEDIATYPE. Fills SampleProps().
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) override;
    HRESULT ReceiveCanBlock() override;

    // IPin: flushing makes Receive answer S_FALSE until EndFlush.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT BreakConnect() override;
    // Clears the run-time error and flushing state and decommits the allocator, which wakes an
    // upstream sender waiting for a buffer.
    HRESULT Inactive() override;

    // The state checks of Receive without a sample: S_OK while streaming.
    virtual HRESULT CheckStreaming();

    BOOL IsReadOnly() const { return m_bReadOnly; }
    BOOL IsFlushing() const { return m_bFlushing; }
    // The properties of the sample in Receive.
    AM_SAMPLE2_PROPERTIES* SampleProps() { return &m_SampleProps; }
    // The allocator of the connection, without a reference.
    IMemAllocator* PeekAllocator() const { return m_pAllocator; }

  protected:
    IMemAllocator* m_pAllocator = nullptr; // held with a reference
    BOOL m_bReadOnly = FALSE;
    std::atomic<bool> m_bFlushing{false};
    AM_SAMPLE2_PROPERTIES m_SampleProps = {};

  private:
    CMediaType m_mtSample; // the type of a sample that is not an IMediaSample2
};

class CBaseOutputPin : public CBasePin {
  public:
    CBaseOutputPin(LPCWSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName);
    ~CBaseOutputPin() override;

    // Negotiates the allocator (DecideAllocator).
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    // The downstream pin's requirements (alignment 0 becomes 1), then its allocator, else one of
    // our own (InitAllocator), each sized by DecideBufferSize and handed down with
    // NotifyAllocator.
    virtual HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** pAlloc);
    // Sets the allocator's properties (IMemAllocator::SetProperties) and checks what it granted.
    virtual HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* ppropInputRequest) = 0;
    virtual HRESULT InitAllocator(IMemAllocator** ppAlloc);
    // An empty sample of the allocator (which may wait for one); E_NOINTERFACE without one.
    virtual HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                      REFERENCE_TIME* pEndTime, DWORD dwFlags);
    // The connected pin's Receive; the caller keeps and releases its reference.
    // VFW_E_NOT_CONNECTED.
    virtual HRESULT Deliver(IMediaSample* pSample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

    // The other pin must be an input pin with IMemInputPin.
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    // Commit and decommit the allocator.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // An output pin receives none of these: E_UNEXPECTED.
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    IMemInputPin* ConnectedIMemInputPin() const { return m_pInputPin; }
    IMemAllocator* PeekAllocator() const { return m_pAllocator; }

  protected:
    IMemAllocator* m_pAllocator = nullptr; // held with a reference
    IMemInputPin* m_pInputPin = nullptr;   // held with a reference
};
