/*
 * Runs a pool of media samples: sizes are set first, Commit makes the samples, GetBuffer lends
 * them out, and a sample's last Release sends it back through ReleaseBuffer. The free list, the
 * counts and the commit state share one mutex, and waiters in GetBuffer sleep on one condition
 * variable that returning samples and Decommit signal. A decommit with samples still out is
 * finished by the last one to return. CMemAllocator cuts one block into evenly spaced buffers and
 * keeps it across decommits, until a Commit with changed properties or its own destruction.
 */
#include "dshow/allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// --- CMediaSample ---------------------------------------------------------------------------

CMediaSample::CMediaSample(LPCWSTR, CBaseAllocator* pAllocator, HRESULT* phr, LPBYTE pBuffer, LONG length)
    : m_pBuffer(pBuffer), m_lActual(length), m_cbBuffer(length), m_pAllocator(pAllocator) {
    if (!pAllocator && phr) *phr = E_OUTOFMEMORY;
}

CMediaSample::~CMediaSample() {
    DeleteMediaType(m_pMediaType);
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMediaSample || riid == IID_IMediaSample2)
        return GetInterface(static_cast<IMediaSample2*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef() {
    return ULONG(++m_cRef);
}

ULONG CMediaSample::Release() {
    LONG n = --m_cRef;
    if (n == 0) {
        // The reset comes before the sample goes on the free list, because another thread may take
        // it from there at once.
        ResetForReuse();
        m_pAllocator->ReleaseBuffer(this);
    }
    // The count comes from the local copy: ReleaseBuffer may drop the allocator's last reference,
    // and this sample is deleted with its pool.
    return ULONG(n);
}

void CMediaSample::ResetForReuse() {
    // Clearing the flags is enough to drop the times: m_Start and m_End keep old values, but
    // GetTime reads them only with their flags set.
    m_dwFlags = 0;
    m_dwTypeSpecificFlags = 0;
    m_dwStreamId = AM_STREAM_MEDIA;
    m_bMediaTimeValid = false;
    m_lActual = m_cbBuffer;
    if (m_pMediaType) {
        DeleteMediaType(m_pMediaType);
        m_pMediaType = nullptr;
    }
}

HRESULT CMediaSample::SetPointer(BYTE* ptr, LONG cBytes) {
    if (cBytes < 0) return VFW_E_BUFFER_OVERFLOW;
    m_pBuffer = ptr;
    m_cbBuffer = cBytes;
    m_lActual = cBytes;
    return S_OK;
}

HRESULT CMediaSample::GetPointer(BYTE** ppBuffer) {
    if (!ppBuffer) return E_POINTER;
    *ppBuffer = m_pBuffer;
    return S_OK;
}

LONG CMediaSample::GetSize() {
    return m_cbBuffer;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
    if (!pTimeStart || !pTimeEnd) return E_POINTER;
    if (!(m_dwFlags & AM_SAMPLE_TIMEVALID)) return VFW_E_SAMPLE_TIME_NOT_SET;
    *pTimeStart = m_Start;
    // A start of 400000 without a stop gives an end of 400001; the result is still a success code,
    // so only its exact value tells the caller that the end is made up.
    if (!(m_dwFlags & AM_SAMPLE_STOPVALID)) {
        *pTimeEnd = m_Start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *pTimeEnd = m_End;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
    if (!pTimeStart) {
        m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
        return S_OK;
    }
    m_Start = *pTimeStart;
    m_dwFlags |= AM_SAMPLE_TIMEVALID;
    if (pTimeEnd) {
        m_End = *pTimeEnd;
        m_dwFlags |= AM_SAMPLE_STOPVALID;
    } else {
        m_dwFlags &= ~AM_SAMPLE_STOPVALID;
    }
    return S_OK;
}

namespace {
// S_FALSE also passes SUCCEEDED, so callers must compare the answer with S_OK.
HRESULT flag(DWORD flags, DWORD bit) {
    return (flags & bit) ? S_OK : S_FALSE;
}
void setFlag(DWORD& flags, DWORD bit, BOOL on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}
} // namespace

HRESULT CMediaSample::IsSyncPoint() {
    return flag(m_dwFlags, AM_SAMPLE_SPLICEPOINT);
}
HRESULT CMediaSample::SetSyncPoint(BOOL b) {
    setFlag(m_dwFlags, AM_SAMPLE_SPLICEPOINT, b);
    return S_OK;
}
HRESULT CMediaSample::IsPreroll() {
    return flag(m_dwFlags, AM_SAMPLE_PREROLL);
}
HRESULT CMediaSample::SetPreroll(BOOL b) {
    setFlag(m_dwFlags, AM_SAMPLE_PREROLL, b);
    return S_OK;
}
HRESULT CMediaSample::IsDiscontinuity() {
    return flag(m_dwFlags, AM_SAMPLE_DATADISCONTINUITY);
}
HRESULT CMediaSample::SetDiscontinuity(BOOL b) {
    setFlag(m_dwFlags, AM_SAMPLE_DATADISCONTINUITY, b);
    return S_OK;
}

LONG CMediaSample::GetActualDataLength() {
    return m_lActual;
}

HRESULT CMediaSample::SetActualDataLength(LONG lLen) {
    if (lLen < 0 || lLen > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
    m_lActual = lLen;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType) {
    if (!ppMediaType) return E_POINTER;
    *ppMediaType = nullptr;
    if (!(m_dwFlags & AM_SAMPLE_TYPECHANGED) || !m_pMediaType) return S_FALSE;
    *ppMediaType = CreateMediaType(m_pMediaType);
    return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* pMediaType) {
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
    m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
    if (!pMediaType) return S_OK;
    m_pMediaType = CreateMediaType(pMediaType);
    if (!m_pMediaType) return E_OUTOFMEMORY;
    // The flag goes up only once the copy exists, so a failed copy leaves a sample without a type.
    m_dwFlags |= AM_SAMPLE_TYPECHANGED;
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
    if (!pTimeStart || !pTimeEnd) return E_POINTER;
    if (!m_bMediaTimeValid) return VFW_E_MEDIA_TIME_NOT_SET;
    *pTimeStart = m_MediaStart;
    *pTimeEnd = m_MediaEnd;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
    if (!pTimeStart) {
        m_bMediaTimeValid = false;
        return S_OK;
    }
    if (!pTimeEnd) return E_POINTER;
    m_MediaStart = *pTimeStart;
    m_MediaEnd = *pTimeEnd;
    m_bMediaTimeValid = true;
    return S_OK;
}

HRESULT CMediaSample::GetProperties(DWORD cbProperties, BYTE* pbProperties) {
    if (cbProperties == 0) return S_OK;
    if (!pbProperties) return E_POINTER;
    AM_SAMPLE2_PROPERTIES props;
    props.cbData = DWORD(std::min<size_t>(cbProperties, sizeof props));
    props.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
    props.dwSampleFlags = m_dwFlags;
    props.lActual = m_lActual;
    props.tStart = m_Start;
    props.tStop = m_End;
    props.dwStreamId = m_dwStreamId;
    // This is the sample's own pointer, not a copy as from GetMediaType: the caller must not free
    // it, and it ends with the next type change or reset.
    props.pMediaType = (m_dwFlags & AM_SAMPLE_TYPECHANGED) ? m_pMediaType : nullptr;
    props.pbBuffer = m_pBuffer;
    props.cbBuffer = m_cbBuffer;
    std::memcpy(pbProperties, &props, props.cbData);
    return S_OK;
}

HRESULT CMediaSample::SetProperties(DWORD cbProperties, const BYTE* pbProperties) {
    if (cbProperties == 0) return S_OK;
    if (!pbProperties) return E_POINTER;
    AM_SAMPLE2_PROPERTIES props = {};
    std::memcpy(&props, pbProperties, std::min<size_t>(cbProperties, sizeof props));
    // The fields up to tStop are required; both checks come before the first store, so a call they
    // reject changes nothing.
    if (props.cbData < offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId)) return E_INVALIDARG;
    if (props.lActual < 0 || props.lActual > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
    m_dwTypeSpecificFlags = props.dwTypeSpecificFlags;
    // The type bit keeps its present value here, since SetMediaType must change it together with
    // the stored type.
    m_dwFlags = (props.dwSampleFlags & ~AM_SAMPLE_TYPECHANGED) | (m_dwFlags & AM_SAMPLE_TYPECHANGED);
    m_lActual = props.lActual;
    m_Start = props.tStart;
    m_End = props.tStop;
    // Later fields count only if cbData reaches past their offset. pbBuffer and cbBuffer are not
    // read, so the buffer cannot be moved this way.
    if (props.cbData > offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId)) m_dwStreamId = props.dwStreamId;
    if (props.cbData > offsetof(AM_SAMPLE2_PROPERTIES, pMediaType) &&
        (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED))
        return SetMediaType(props.pMediaType);
    return S_OK;
}

// --- CBaseAllocator -------------------------------------------------------------------------

CBaseAllocator::CBaseAllocator(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr, BOOL, BOOL)
    : CUnknown(pName, pUnk, phr) {}

CBaseAllocator::~CBaseAllocator() = default;

HRESULT CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
    if (!pRequest || !pActual) return E_POINTER;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bCommitted) return VFW_E_ALREADY_COMMITTED;
    if (m_lAllocated != LONG(m_lFree.size())) return VFW_E_BUFFERS_OUTSTANDING;
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 12 & 11 is 8 and
    // is refused.
    if (pRequest->cbAlign <= 0 || (pRequest->cbAlign & (pRequest->cbAlign - 1))) return VFW_E_BADALIGN;
    if (pRequest->cBuffers < 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0) return E_INVALIDARG;
    // Every buffer with its prefix, rounded up to the alignment, must fit the address range a
    // LONG can describe.
    LONGLONG stride = (LONGLONG(pRequest->cbBuffer) + pRequest->cbPrefix + pRequest->cbAlign - 1) /
                      pRequest->cbAlign * pRequest->cbAlign;
    // With cbBuffer 1000, cbPrefix 10 and cbAlign 16 the stride is 1025 / 16 * 16 = 1024, so four
    // buffers take 4096 bytes.
    if (stride * pRequest->cBuffers > 0x7FFFFFFFLL) return E_OUTOFMEMORY;
    m_lCount = pRequest->cBuffers;
    m_lSize = pRequest->cbBuffer;
    m_lAlignment = pRequest->cbAlign;
    m_lPrefix = pRequest->cbPrefix;
    // Nothing is allocated yet; the mark makes CMemAllocator's next Alloc rebuild the pool even
    // when the count is unchanged.
    m_bChanged = TRUE;
    *pActual = {m_lCount, m_lSize, m_lAlignment, m_lPrefix};
    return S_OK;
}

HRESULT CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProps) {
    if (!pProps) return E_POINTER;
    std::lock_guard<std::mutex> g(m_lock);
    *pProps = {m_lCount, m_lSize, m_lAlignment, m_lPrefix};
    return S_OK;
}

HRESULT CBaseAllocator::Commit() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bCommitted) return S_OK;
    if (m_bDecommitInProgress) {
        // The samples still out come back to a committed pool.
        m_bDecommitInProgress = FALSE;
        m_bCommitted = TRUE;
        return S_OK;
    }
    if (m_lCount <= 0 || m_lSize <= 0) return VFW_E_SIZENOTSET;
    HRESULT hr = Alloc();
    if (FAILED(hr)) return hr;
    m_bCommitted = TRUE;
    return S_OK;
}

HRESULT CBaseAllocator::Decommit() {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_bCommitted) return S_OK;
    m_bCommitted = FALSE;
    if (LONG(m_lFree.size()) == m_lAllocated)
        Free();
    else
        m_bDecommitInProgress = TRUE;
    m_evFree.notify_all();
    return S_OK;
}

HRESULT CBaseAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime,
                                  REFERENCE_TIME* pEndTime, DWORD dwFlags) {
    if (!ppBuffer) return E_POINTER;
    *ppBuffer = nullptr;
    CMediaSample* sample = nullptr;
    {
        std::unique_lock<std::mutex> g(m_lock);
        // Each wake-up checks again, because the pool may have been decommitted or another thread
        // may have taken the sample.
        for (;;) {
            if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
            if (!m_lFree.empty()) break;
            if (dwFlags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
            m_evFree.wait(g);
        }
        sample = m_lFree.back();
        m_lFree.pop_back();
        // A free sample's count is 0, and no other thread can take it once it is off the list, so
        // setting the count is enough.
        sample->m_cRef = 1;
    }
    // The sample out keeps its allocator alive; ReleaseBuffer gives the reference back.
    AddRef();
    sample->SetTime(pStartTime, pStartTime ? pEndTime : nullptr);
    *ppBuffer = sample;
    return S_OK;
}

// pBuffer must be a sample of this allocator: the cast is unchecked, and the free count is
// compared with m_lAllocated.
HRESULT CBaseAllocator::ReleaseBuffer(IMediaSample* pBuffer) {
    if (!pBuffer) return E_POINTER;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_lFree.push_back(static_cast<CMediaSample*>(pBuffer));
        m_evFree.notify_one();
        if (m_bDecommitInProgress && LONG(m_lFree.size()) == m_lAllocated) {
            m_bDecommitInProgress = FALSE;
            Free();
        }
    }
    // The lock is gone by now, since this may be the last reference and destroy the allocator with
    // its mutex.
    Release();
    return S_OK;
}

LONG CBaseAllocator::OutstandingSamples() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_lAllocated - LONG(m_lFree.size());
}

HRESULT CBaseAllocator::Alloc() {
    return m_lCount > 0 && m_lSize > 0 ? S_OK : VFW_E_SIZENOTSET;
}

// --- CMemAllocator --------------------------------------------------------------------------

CMemAllocator::CMemAllocator(LPCWSTR pName, LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseAllocator(pName ? pName : L"CMemAllocator", pUnk, phr) {}

// Decommit must run here, while the derived Free can still be called. No sample is out, as each
// one would hold a reference.
CMemAllocator::~CMemAllocator() {
    Decommit();
    ReallyFree();
}

HRESULT CMemAllocator::CreateInstance(LPUNKNOWN pUnk, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    auto* a = new (std::nothrow) CMemAllocator(L"CMemAllocator", pUnk, &hr);
    if (!a) return E_OUTOFMEMORY;
    // The non-delegating query gives an aggregating caller the object's own IUnknown, and takes
    // the reference that keeps it; on failure nobody holds it, hence the delete.
    if (SUCCEEDED(hr)) hr = a->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete a;
    return hr;
}

// Called with m_lock held.
HRESULT CMemAllocator::Alloc() {
    HRESULT hr = CBaseAllocator::Alloc();
    if (FAILED(hr)) return hr;
    if (m_pBuffer && !m_bChanged && m_lAllocated == m_lCount) return S_OK;
    // Every sample is back (Commit runs only then): the old pool can go.
    ReallyFree();

    size_t stride = (size_t(m_lSize) + m_lPrefix + m_lAlignment - 1) / m_lAlignment * m_lAlignment;
    size_t align = m_lAlignment < LONG(alignof(std::max_align_t)) ? alignof(std::max_align_t) : m_lAlignment;
    // aligned_alloc wants a size that is a multiple of the alignment: three strides of 1000 at
    // alignment 16 make 3000, rounded up to 3008.
    size_t total = (stride * m_lCount + align - 1) / align * align;
    m_pBuffer = static_cast<BYTE*>(std::aligned_alloc(align, total));
    if (!m_pBuffer) return E_OUTOFMEMORY;
    m_samples.reserve(m_lCount);
    m_lFree.reserve(m_lCount);
    // Each stride starts with the prefix, so with stride 1024 and prefix 10 the buffers begin at
    // offsets 10, 1034 and 2058.
    for (LONG i = 0; i < m_lCount; ++i) {
        HRESULT shr = S_OK;
        auto* s = new (std::nothrow) CMediaSample(L"Default memory media sample", this, &shr,
                                                  m_pBuffer + i * stride + m_lPrefix, m_lSize);
        if (!s) {
            // m_samples holds those made so far, so they are deleted and the next Commit starts
            // from an empty pool.
            ReallyFree();
            return E_OUTOFMEMORY;
        }
        m_samples.push_back(s);
        m_lFree.push_back(s);
    }
    m_lAllocated = m_lCount;
    m_bChanged = FALSE;
    return S_OK;
}

// The memory stays for the next Commit; ReallyFree lets it go.
void CMemAllocator::Free() {}

// Only for a pool with no samples out, whose pointers would dangle. The count drops to 0 with the
// list, so the two still agree that none is outstanding.
void CMemAllocator::ReallyFree() {
    for (CMediaSample* s : m_samples)
        delete s;
    m_samples.clear();
    m_lFree.clear();
    m_lAllocated = 0;
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
}
