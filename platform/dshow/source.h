// CSource and CSourceStream: a push source whose output pins each run a worker thread.
//
// Each pin is a CSourceStream: its constructor adds it to the filter (the filter deletes the
// pins that are still there when it goes). When the filter pauses or runs, every connected pin
// commits its allocator and starts its thread, which calls OnThreadCreate and then loops:
//
//   - take an empty sample (GetDeliveryBuffer; on failure wait 1 ms and try again),
//   - FillBuffer: S_OK delivers the sample (a delivery that is not S_OK ends the loop, and one
//     that fails while the graph runs raises EC_ERRORABORT with its code); S_FALSE
//     delivers end of stream and ends the loop; a failure delivers end of stream, raises
//     EC_ERRORABORT with it and ends the loop,
//
// until the filter stops, which decommits the allocator (waking a thread that waits for a
// buffer), ends the loop and joins the thread after OnThreadDestroy. FillBuffer runs on the
// worker thread and must not take the filter's state lock, which Stop holds while it waits for
// the thread.
#pragma once
#include <vector>

#include "dshow/basepin.h"
#include "dshow/thread.h"

class CSourceStream;

class CSource : public CBaseFilter {
  public:
    CSource(LPCWSTR pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT* phr);
    CSource(LPCWSTR pName, LPUNKNOWN lpunk, CLSID clsid);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // The filter's state lock.
    CCritSec* pStateLock() { return &m_cStateLock; }

    // Pins register and unregister themselves (CSourceStream's constructor and destructor).
    HRESULT AddPin(CSourceStream* pStream);
    HRESULT RemovePin(CSourceStream* pStream);
    // The pin named Id (QueryId), or VFW_E_NOT_FOUND.
    HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
    // The index of a pin, or -1.
    int FindPinNumber(IPin* iPin);

  protected:
    int m_iPins = 0;
    CSourceStream** m_paStreams = nullptr; // m_iPins pins, owned
    CCritSec m_cStateLock;
};

class CSourceStream : public CAMThread, public CBaseOutputPin {
  public:
    // Adds the pin to ps and stores the result of that through phr.
    CSourceStream(LPCWSTR pObjectName, HRESULT* phr, CSource* ps, LPCWSTR pPinName);
    ~CSourceStream() override;

  protected:
    CSource* m_pFilter;

    // Fills one sample: S_OK to deliver it, S_FALSE to end the stream, a failure to abort it.
    virtual HRESULT FillBuffer(IMediaSample* pSample) = 0;
    // On the worker thread, before the first and after the last sample of a run of the thread.
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    // On the worker thread, each time the loop starts.
    virtual HRESULT OnThreadStartPlay() { return S_OK; }

    enum Command { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
    HRESULT Init() { return HRESULT(CallWorker(CMD_INIT)); }
    HRESULT Exit() { return HRESULT(CallWorker(CMD_EXIT)); }
    HRESULT Run() { return HRESULT(CallWorker(CMD_RUN)); }
    HRESULT Pause() { return HRESULT(CallWorker(CMD_PAUSE)); }
    HRESULT Stop() { return HRESULT(CallWorker(CMD_STOP)); }
    Command GetRequest() { return Command(CAMThread::GetRequest()); }
    BOOL CheckRequest(Command* pCom) { return CAMThread::CheckRequest(reinterpret_cast<DWORD*>(pCom)); }

    DWORD ThreadProc() override;
    // The sample loop above; returns when a command arrives or the stream ends.
    virtual HRESULT DoBufferProcessingLoop();

    // The pin's types: the default GetMediaType(position) offers GetMediaType(pmt) at position 0,
    // and the default CheckMediaType accepts exactly that type.
    HRESULT CheckMediaType(const CMediaType* pMediaType) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    virtual HRESULT GetMediaType(CMediaType* pMediaType);

  public:
    // Start and stop the worker thread with the filter.
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT QueryId(LPWSTR* Id) override;
    using CBaseOutputPin::Run;
};
