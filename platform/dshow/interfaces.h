// The DirectShow interfaces: pins, filters and their enumerators, media samples and allocators,
// the filter graph and its control, event and seeking interfaces, and the file sink.
//
// The methods, their order, arguments and result codes are those a DirectShow programmer knows.
// On this platform the automation interfaces (IMediaControl, IMediaEvent) derive from IUnknown
// instead of IDispatch, and a "long" is the 32-bit LONG.
#pragma once
#include "com/persist.h"
#include "dshow/types.h"
#include "dshow/uuids.h"

struct IPin;
struct IEnumPins;
struct IEnumMediaTypes;
struct IEnumFilters;
struct IMediaSample;
struct IMemAllocator;
struct IReferenceClock;

// No reference clock runs on this platform; the interface exists for IMediaFilter's methods.
struct IReferenceClock : IUnknown {
    ORVANTIS_IID(IID_IReferenceClock)
    virtual HRESULT GetTime(REFERENCE_TIME* pTime) = 0;
    virtual HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HANDLE hEvent,
                               DWORD_PTR* pdwAdviseCookie) = 0;
    virtual HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HANDLE hSemaphore,
                                   DWORD_PTR* pdwAdviseCookie) = 0;
    virtual HRESULT Unadvise(DWORD_PTR dwAdviseCookie) = 0;
};

struct IMediaFilter : IPersist {
    ORVANTIS_IID(IID_IMediaFilter)
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME tStart) = 0;
    virtual HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* pClock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** pClock) = 0;
};

struct IBaseFilter : IMediaFilter {
    ORVANTIS_IID(IID_IBaseFilter)
    virtual HRESULT EnumPins(IEnumPins** ppEnum) = 0;
    virtual HRESULT FindPin(LPCWSTR Id, IPin** ppPin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* pInfo) = 0;
    // Called by the graph with itself and the filter's display name, and with NULLs on removal.
    // The filter keeps the graph pointer without a reference.
    virtual HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) = 0;
    virtual HRESULT QueryVendorInfo(LPWSTR* pVendorInfo) = 0;
};

struct IPin : IUnknown {
    ORVANTIS_IID(IID_IPin)
    // Called on an output pin: connects it to pReceivePin, with pmt (which may be partial) or,
    // when NULL, with a type both pins accept.
    virtual HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) = 0;
    // Called by the output pin on the input pin during Connect.
    virtual HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) = 0;
    // Breaks this side of the connection only (S_FALSE when it was not connected).
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin** pPin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* pInfo) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;
    virtual HRESULT QueryId(LPWSTR* Id) = 0; // free the text with CoTaskMemFree
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) = 0;
    virtual HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) = 0;
};

// The enumerators hand out counted references (IPin, IBaseFilter) or media types allocated with
// CoTaskMemAlloc (free them with DeleteMediaType). Next answers S_OK when it filled all cItems,
// S_FALSE when fewer were left; pcFetched may be NULL only when cItems is 1.
struct IEnumPins : IUnknown {
    ORVANTIS_IID(IID_IEnumPins)
    virtual HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cPins) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** ppEnum) = 0;
};

struct IEnumMediaTypes : IUnknown {
    ORVANTIS_IID(IID_IEnumMediaTypes)
    virtual HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cMediaTypes) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** ppEnum) = 0;
};

struct IEnumFilters : IUnknown {
    ORVANTIS_IID(IID_IEnumFilters)
    virtual HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cFilters) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** ppEnum) = 0;
};

// A buffer of media data with its times and flags. The allocator gets it back when the last
// reference is released.
struct IMediaSample : IUnknown {
    ORVANTIS_IID(IID_IMediaSample)
    virtual HRESULT GetPointer(BYTE** ppBuffer) = 0;
    virtual LONG GetSize() = 0;
    // S_OK with both times, VFW_S_NO_STOP_TIME with the start only (the end is start + 1),
    // VFW_E_SAMPLE_TIME_NOT_SET without times.
    virtual HRESULT GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
    // NULL start clears the times; NULL end sets the start only.
    virtual HRESULT SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
    virtual HRESULT IsSyncPoint() = 0; // S_OK or S_FALSE, as the other Is... methods
    virtual HRESULT SetSyncPoint(BOOL bIsSyncPoint) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL bIsPreroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    // VFW_E_BUFFER_OVERFLOW beyond GetSize.
    virtual HRESULT SetActualDataLength(LONG lLen) = 0;
    // S_FALSE and NULL when the sample announces no new type; else a copy to DeleteMediaType.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** ppMediaType) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* pMediaType) = 0; // NULL: no new type
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL bDiscontinuity) = 0;
    // VFW_E_MEDIA_TIME_NOT_SET without media times.
    virtual HRESULT GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
    virtual HRESULT SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
};

struct IMediaSample2 : IMediaSample {
    ORVANTIS_IID(IID_IMediaSample2)
    // Copies the first cbProperties bytes of the sample's AM_SAMPLE2_PROPERTIES.
    virtual HRESULT GetProperties(DWORD cbProperties, BYTE* pbProperties) = 0;
    virtual HRESULT SetProperties(DWORD cbProperties, const BYTE* pbProperties) = 0;
};

struct IMemAllocator : IUnknown {
    ORVANTIS_IID(IID_IMemAllocator)
    // VFW_E_ALREADY_COMMITTED while committed, VFW_E_BUFFERS_OUTSTANDING while samples are out,
    // VFW_E_BADALIGN for an alignment that is not a power of two. pActual gets what was granted.
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* pProps) = 0;
    virtual HRESULT Commit() = 0;
    // Wakes every GetBuffer that waits (they fail with VFW_E_NOT_COMMITTED). Samples still out
    // come back to the pool when released; a Commit before that takes them up again.
    virtual HRESULT Decommit() = 0;
    // Waits for a free sample unless dwFlags holds AM_GBF_NOWAIT (then VFW_E_TIMEOUT);
    // VFW_E_NOT_COMMITTED when not committed. The sample has the given times, no flags and
    // its whole buffer as actual length.
    virtual HRESULT GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                              DWORD dwFlags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* pBuffer) = 0;
};

// The transport of an input pin.
struct IMemInputPin : IUnknown {
    ORVANTIS_IID(IID_IMemInputPin)
    virtual HRESULT GetAllocator(IMemAllocator** ppAllocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) = 0;
    // The sender keeps its reference and releases it after the call; a receiver that keeps the
    // sample beyond the call adds a reference of its own.
    virtual HRESULT Receive(IMediaSample* pSample) = 0;
    virtual HRESULT ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
};

struct IFilterGraph : IUnknown {
    ORVANTIS_IID(IID_IFilterGraph)
    // The graph takes a reference and calls JoinFilterGraph. A name already in use gets " 0001"
    // (" 0002", ...) appended and the answer VFW_S_DUPLICATE_NAME; NULL or empty names are made
    // up. E_POINTER for a NULL filter.
    virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) = 0;
    // Disconnects all the filter's pins on both sides and releases it; VFW_E_NOT_STOPPED while
    // the graph runs or is paused, VFW_E_NOT_FOUND for a filter of another graph.
    virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
    // In the order the filters were added.
    virtual HRESULT EnumFilters(IEnumFilters** ppEnum) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) = 0;
    // Output pin to input pin, without intermediate filters.
    virtual HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT Reconnect(IPin* ppin) = 0;
    virtual HRESULT Disconnect(IPin* ppin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : IFilterGraph {
    ORVANTIS_IID(IID_IGraphBuilder)
    // Intelligent connect: directly, else through one registered filter of the legacy filter
    // category with a merit above MERIT_DO_NOT_USE (best merit first), which stays in the graph.
    // VFW_E_CANNOT_CONNECT when nothing fits.
    virtual HRESULT Connect(IPin* ppinOut, IPin* ppinIn) = 0;
    // Adds a renderer for an unconnected output pin and connects them intelligently: the
    // registered renderers of the legacy filter category above MERIT_DO_NOT_USE, best first, then
    // the Null Renderer. VFW_E_CANNOT_RENDER when none takes the stream.
    virtual HRESULT Render(IPin* ppinOut) = 0;
    virtual HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
    virtual HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                    IBaseFilter** ppFilter) = 0;
    virtual HRESULT SetLogFile(DWORD_PTR hFile) = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;
};

// Run pauses a stopped graph first. The filters change state downstream first (renderers before
// their sources); a failing filter stops the whole graph again and its HRESULT is returned.
struct IMediaControl : IUnknown {
    ORVANTIS_IID(IID_IMediaControl)
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;
    virtual HRESULT StopWhenReady() = 0;
};

struct IMediaEvent : IUnknown {
    ORVANTIS_IID(IID_IMediaEvent)
    virtual HRESULT GetEventHandle(OAEVENT* hEvent) = 0;
    // Takes the next event; E_ABORT when none came within msTimeout (INFINITE: -1).
    virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) = 0;
    // Waits for EC_COMPLETE, EC_USERABORT or EC_ERRORABORT since the graph last started and
    // gives its code; E_ABORT on time-out, VFW_E_WRONG_STATE when the graph is not running.
    virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) = 0;
    virtual HRESULT CancelDefaultHandling(LONG lEvCode) = 0;
    virtual HRESULT RestoreDefaultHandling(LONG lEvCode) = 0;
    virtual HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
};

struct IMediaEventEx : IMediaEvent {
    ORVANTIS_IID(IID_IMediaEventEx)
    virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;
    virtual HRESULT SetNotifyFlags(LONG lNoNotifyFlags) = 0;
    virtual HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) = 0;
};

// What filters report events through (CBaseFilter::NotifyEvent); may be called on any thread.
struct IMediaEventSink : IUnknown {
    ORVANTIS_IID(IID_IMediaEventSink)
    virtual HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) = 0;
};

struct IMediaSeeking : IUnknown {
    ORVANTIS_IID(IID_IMediaSeeking)
    virtual HRESULT GetCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT CheckCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT IsFormatSupported(const GUID* pFormat) = 0;
    virtual HRESULT QueryPreferredFormat(GUID* pFormat) = 0;
    virtual HRESULT GetTimeFormat(GUID* pFormat) = 0;
    virtual HRESULT IsUsingTimeFormat(const GUID* pFormat) = 0;
    virtual HRESULT SetTimeFormat(const GUID* pFormat) = 0;
    virtual HRESULT GetDuration(LONGLONG* pDuration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* pStop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* pCurrent) = 0;
    virtual HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                      const GUID* pSourceFormat) = 0;
    virtual HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                 DWORD dwStopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) = 0;
    virtual HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) = 0;
    virtual HRESULT SetRate(double dRate) = 0;
    virtual HRESULT GetRate(double* pdRate) = 0;
    virtual HRESULT GetPreroll(LONGLONG* pllPreroll) = 0;
};

// A filter that writes a file.
struct IFileSinkFilter : IUnknown {
    ORVANTIS_IID(IID_IFileSinkFilter)
    virtual HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    // The name is allocated with CoTaskMemAlloc; pmt (optional) gets a copy of the type.
    virtual HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;
};
