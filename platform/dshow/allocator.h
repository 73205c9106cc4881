// Media samples and the allocators that hand them out.
//
// A sample lives in its allocator's pool: GetBuffer gives it out with one reference, and when
// the last reference goes it returns to the pool (its flags, times and media type cleared)
// instead of being deleted. While samples are out the allocator keeps itself alive. A
// single-buffer allocator therefore makes GetBuffer wait until the one sample comes back, which
// is how a slow receiver holds its sender back; Decommit wakes every waiter, so a stopping graph
// never hangs on it.
#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

#include "com/cunknown.h"
#include "dshow/interfaces.h"
#include "dshow/mediatype.h"

class CBaseAllocator;

class CMediaSample : public IMediaSample2 {
  public:
    CMediaSample(LPCWSTR pName, CBaseAllocator* pAllocator, HRESULT* phr, LPBYTE pBuffer = nullptr,
                 LONG length = 0);
    virtual ~CMediaSample();
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Points the sample at a buffer of its allocator's memory.
    HRESULT SetPointer(BYTE* ptr, LONG cBytes);

    HRESULT GetPointer(BYTE** ppBuffer) override;
    LONG GetSize() override;
    HRESULT GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
    HRESULT SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(BOOL bIsSyncPoint) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(BOOL bIsPreroll) override;
    LONG GetActualDataLength() override;
    HRESULT SetActualDataLength(LONG lLen) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** ppMediaType) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* pMediaType) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(BOOL bDiscontinuity) override;
    HRESULT GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
    HRESULT SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
    HRESULT GetProperties(DWORD cbProperties, BYTE* pbProperties) override;
    HRESULT SetProperties(DWORD cbProperties, const BYTE* pbProperties) override;

  protected:
    friend class CBaseAllocator;
    // Back to the pool's state: no flags, times or type; the whole buffer as actual length.
    void ResetForReuse();

    DWORD m_dwFlags = 0; // AM_SAMPLE_... flags
    DWORD m_dwTypeSpecificFlags = 0;
    LPBYTE m_pBuffer;
    LONG m_lActual;
    LONG m_cbBuffer;
    CBaseAllocator* m_pAllocator;
    REFERENCE_TIME m_Start = 0;
    REFERENCE_TIME m_End = 0;
    LONGLONG m_MediaStart = 0;
    LONGLONG m_MediaEnd = 0;
    bool m_bMediaTimeValid = false;
    AM_MEDIA_TYPE* m_pMediaType = nullptr;
    DWORD m_dwStreamId = AM_STREAM_MEDIA;
    std::atomic<LONG> m_cRef{0};
};

// The pool logic of every allocator: properties, commit and decommit, the free list and the
// blocking GetBuffer. A derived class supplies the memory in Alloc and frees it in Free.
class CBaseAllocator : public CUnknown, public IMemAllocator {
  public:
    CBaseAllocator(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr, BOOL bEvent = TRUE,
                   BOOL fEnableReleaseCallback = FALSE);
    virtual ~CBaseAllocator();

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* pProps) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                      DWORD dwFlags) override;
    HRESULT ReleaseBuffer(IMediaSample* pBuffer) override;

    // Samples given out and not yet back.
    LONG OutstandingSamples();

  protected:
    // Makes m_lCount samples of m_lSize bytes (after m_lPrefix bytes, aligned to m_lAlignment)
    // and puts them on m_lFree; called by Commit.
    virtual HRESULT Alloc();
    // Called when the allocator is decommitted and every sample is back.
    virtual void Free() = 0;

    std::mutex m_lock; // guards everything below; never held across a call out of the pool
    std::condition_variable m_evFree;
    std::vector<CMediaSample*> m_lFree; // the pool's free samples
    LONG m_lAllocated = 0;              // samples that exist
    LONG m_lCount = 0;
    LONG m_lSize = 0;
    LONG m_lAlignment = 0;
    LONG m_lPrefix = 0;
    BOOL m_bChanged = FALSE; // properties changed since the samples were made
    BOOL m_bCommitted = FALSE;
    BOOL m_bDecommitInProgress = FALSE;
};

// The standard allocator: one block of memory holding every buffer.
class CMemAllocator : public CBaseAllocator {
  public:
    CMemAllocator(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr);
    ~CMemAllocator() override;

    // Creates one for CoCreateInstance-style callers.
    static HRESULT CreateInstance(LPUNKNOWN pUnk, REFIID riid, void** ppv);

  protected:
    HRESULT Alloc() override;
    void Free() override;
    // Deletes the samples and the memory.
    void ReallyFree();

    std::vector<CMediaSample*> m_samples; // every sample, free or out
    BYTE* m_pBuffer = nullptr;
};
