// The filter graph manager behind CLSID_FilterGraph: the filter list with unique display names,
// direct and intelligent connection, the graph's state (filters change state downstream first,
// so that a sender blocked on a downstream buffer is released before it is stopped), and the
// events of its filters.
//
// Events: filters report through IMediaEventSink from any thread. EC_COMPLETE reaches the
// application (with S_OK and 0) once every sink of the graph has sent it, a sink being a filter
// with a connected input and no connected output when the graph started; EC_USERABORT,
// EC_ERRORABORT and every other code reach it at once (EC_ERRORABORT once a run: a second abort
// after the graph has aborted is dropped). WaitForCompletion answers the first of
// EC_COMPLETE, EC_USERABORT and EC_ERRORABORT since the graph last left the stopped state.
//
// Seeking: the graph's IMediaSeeking asks the sinks (whose renderer bases pass the question
// upstream) and combines their answers, in media time or in another time format (frames) that
// every sink supports.
//
// Frame stepping (IVideoFrameStep) goes to the step object given, else to the first filter that
// offers the interface; persistence (IPersistStream) is described in graphpersist.h.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "com/comptr.h"
#include "com/cunknown.h"
#include "dshow/critsec.h"
#include "dshow/framestep.h"
#include "dshow/interfaces.h"
#include "dshow/persiststream.h"

class FilterGraph : public CUnknown,
                    public IGraphBuilder,
                    public IMediaControl,
                    public IMediaEventEx,
                    public IMediaEventSink,
                    public IMediaSeeking,
                    public IVideoFrameStep,
                    public IPersistStream {
  public:
    // The class creator registered for CLSID_FilterGraph.
    static HRESULT CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv);

    explicit FilterGraph(LPUNKNOWN outer);
    ~FilterGraph() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IFilterGraph
    HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    HRESULT RemoveFilter(IBaseFilter* pFilter) override;
    HRESULT EnumFilters(IEnumFilters** ppEnum) override;
    HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) override;
    HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Reconnect(IPin* ppin) override;
    HRESULT Disconnect(IPin* ppin) override;
    HRESULT SetDefaultSyncSource() override;

    // IGraphBuilder
    HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override;
    HRESULT Render(IPin* ppinOut) override;
    HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) override;
    HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                            IBaseFilter** ppFilter) override;
    HRESULT SetLogFile(DWORD_PTR hFile) override;
    HRESULT Abort() override;
    HRESULT ShouldOperationContinue() override;

    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override;
    HRESULT StopWhenReady() override;

    // IMediaEvent, IMediaEventEx
    HRESULT GetEventHandle(OAEVENT* hEvent) override;
    HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override;
    HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) override;
    HRESULT CancelDefaultHandling(LONG lEvCode) override;
    HRESULT RestoreDefaultHandling(LONG lEvCode) override;
    HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) override;
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override;
    HRESULT SetNotifyFlags(LONG lNoNotifyFlags) override;
    HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) override;

    // IMediaEventSink
    HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) override;

    // IMediaSeeking
    HRESULT GetCapabilities(DWORD* pCapabilities) override;
    HRESULT CheckCapabilities(DWORD* pCapabilities) override;
    HRESULT IsFormatSupported(const GUID* pFormat) override;
    HRESULT QueryPreferredFormat(GUID* pFormat) override;
    HRESULT GetTimeFormat(GUID* pFormat) override;
    HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
    HRESULT SetTimeFormat(const GUID* pFormat) override;
    HRESULT GetDuration(LONGLONG* pDuration) override;
    HRESULT GetStopPosition(LONGLONG* pStop) override;
    HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
    HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                              const GUID* pSourceFormat) override;
    HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                         DWORD dwStopFlags) override;
    HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    HRESULT SetRate(double dRate) override;
    HRESULT GetRate(double* pdRate) override;
    HRESULT GetPreroll(LONGLONG* pllPreroll) override;

    // IVideoFrameStep
    HRESULT Step(DWORD dwFrames, IUnknown* pStepObject) override;
    HRESULT CanStep(LONG bMultiple, IUnknown* pStepObject) override;
    HRESULT CancelStep() override;

    // IPersist, IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;

  private:
    struct Entry {
        IBaseFilter* filter; // held with a reference
        std::wstring name;
    };
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };

    bool Contains(IBaseFilter* f) const;
    // The graph filter owning a pin, or NULL.
    IBaseFilter* OwnerInGraph(IPin* pin) const;
    std::wstring UniqueName(LPCWSTR pName, HRESULT* phr) const;
    void DisconnectAll(IBaseFilter* f);
    // Tries out -> converter -> in through one input and one output pin of the converter.
    bool ConnectThrough(IPin* out, IBaseFilter* converter, IPin* in);
    // Every filter, each after the filters its outputs feed.
    std::vector<IBaseFilter*> DownstreamFirst() const;
    std::vector<IBaseFilter*> Sinks() const;
    std::vector<CComPtr<IMediaSeeking>> SinkSeekers() const;
    HRESULT PauseLocked();
    HRESULT StopLocked();

    // The event side, under m_evLock.
    void PostLocked(LONG code, LONG_PTR p1, LONG_PTR p2);
    void CompleteLocked(LONG code);
    void StartEventsLocked(std::vector<IBaseFilter*> sinks);

    mutable CCritSec m_csGraph; // the filter list, connections and state changes
    std::vector<Entry> m_filters;
    FILTER_STATE m_state = State_Stopped;
    GUID m_timeFormat = TIME_FORMAT_MEDIA_TIME;
    bool m_bDirty = false; // filters or connections changed since the last clearing save or load

    std::mutex m_evLock;
    std::condition_variable m_evChanged;
    std::deque<Event> m_events;
    std::vector<IBaseFilter*> m_sinks; // no references; compared by address only
    std::set<IBaseFilter*> m_completedSinks;
    bool m_bRunning = false;
    bool m_bCompleted = false;
    LONG m_completionCode = 0;
    bool m_bDefaultComplete = true;
    LONG m_notifyFlags = 0;
};
