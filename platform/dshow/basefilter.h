// CBaseFilter: the state, graph membership, pin enumeration and event reporting of a filter.
//
// A filter derives from CBaseFilter (or one of the filter bases built on it), gives it a lock
// for its state and answers GetPinCount and GetPin. Stop, Pause and Run walk the connected pins
// (Inactive, Active, Run), all under that lock.
#pragma once
#include <atomic>

#include "com/cunknown.h"
#include "dshow/critsec.h"
#include "dshow/interfaces.h"

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter {
  public:
    // pLock: the filter's state lock, which also guards its pins' connections; it must outlive
    // the filter (typically a member of the derived class). clsid: what GetClassID reports.
    CBaseFilter(LPCWSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid);
    CBaseFilter(LPCWSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT* phr);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    // IBaseFilter, IMediaFilter, IPersist.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClsID) override;

    // IMediaFilter
    // Stop: Inactive on every connected pin (the first failure is returned, the state becomes
    // stopped anyway). Pause from stopped: Active on every connected pin. Run: Pause when
    // stopped, then Run(tStart) on every connected pin.
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    HRESULT GetState(DWORD dwMSecs, FILTER_STATE* State) override;
    HRESULT SetSyncSource(IReferenceClock* pClock) override;
    HRESULT GetSyncSource(IReferenceClock** pClock) override;

    // IBaseFilter
    HRESULT EnumPins(IEnumPins** ppEnum) override;
    // By pin name (QueryId); VFW_E_NOT_FOUND.
    HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* pInfo) override;
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;
    HRESULT QueryVendorInfo(LPWSTR* pVendorInfo) override;

    // The pins, counted from 0. GetPin hands out a pointer without a reference.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;

    // Sends an event to the graph's event sink; EC_COMPLETE carries this filter as its second
    // parameter. E_NOTIMPL outside a graph.
    HRESULT NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2);

    BOOL IsActive() { return m_State != State_Stopped; }
    BOOL IsStopped() { return m_State == State_Stopped; }
    IFilterGraph* GetFilterGraph() { return m_pGraph; }
    // The display name the graph gave the filter, or NULL outside a graph.
    LPCWSTR GetName() const { return m_pName; }
    // The name given to the constructor.
    LPCWSTR GetObjectName() const { return m_objectName; }
    virtual LONG GetPinVersion() { return m_PinVersion; }
    void IncrementPinVersion() { ++m_PinVersion; }
    // VFW_E_NO_CLOCK: there is no reference clock on this platform.
    virtual HRESULT StreamTime(REFERENCE_TIME& rtStream);

  protected:
    friend class CBasePin;

    std::atomic<FILTER_STATE> m_State{State_Stopped};
    IReferenceClock* m_pClock = nullptr; // held with a reference
    REFERENCE_TIME m_tStart = 0;         // the stream's start given to Run
    CLSID m_clsid;
    CCritSec* const m_pLock;
    WCHAR* m_pName = nullptr;           // display name in the graph
    IFilterGraph* m_pGraph = nullptr;   // no reference
    IMediaEventSink* m_pSink = nullptr; // no reference
    std::atomic<LONG> m_PinVersion{1};

  private:
    WCHAR m_objectName[MAX_FILTER_NAME] = {};
};

// The pin enumerator of a CBaseFilter: walks GetPin from 0 to GetPinCount.
class CEnumPins : public CUnknown, public IEnumPins {
  public:
    CEnumPins(CBaseFilter* pFilter, CEnumPins* pEnumPins);
    ~CEnumPins() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
    HRESULT Skip(ULONG cPins) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins** ppEnum) override;

  private:
    CBaseFilter* m_pFilter; // held with a reference
    std::atomic<int> m_Position{0};
};
