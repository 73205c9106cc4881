/*
 * Implements a seekable source filter whose pin draws its frames from their numbers. Seeking calls
 * set a position in frames; when the worker thread starts it copies that position, and FillBuffer
 * then counts up from it until the frames run out. The seek mutex guards the time format and the
 * counters, since the application and the worker thread both use them. A static initialiser
 * registers the class creator, so graphs can make the filter by its class id.
 */
#include "support/frame_source.h"

#include <mutex>

#include "support/test_filters.h"

namespace {

class FrameSourceStream : public CSourceStream, public IMediaSeeking {
  public:
    FrameSourceStream(HRESULT* phr, CSource* filter)
        : CSourceStream(L"FrameSourceStream", phr, filter, L"Video") {}

    // Both base classes declare the IUnknown methods; this one definition overrides them for both.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT GetCapabilities(DWORD* p) override {
        if (!p) return E_POINTER;
        *p = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos |
             AM_SEEKING_CanGetDuration;
        return S_OK;
    }
    HRESULT CheckCapabilities(DWORD* p) override {
        if (!p) return E_POINTER;
        // The request is kept because *p is narrowed below: S_OK when all of it is supported,
        // S_FALSE when part of it is, E_FAIL when nothing is left.
        DWORD have = 0, asked = *p;
        GetCapabilities(&have);
        *p &= have;
        return *p == asked ? S_OK : *p ? S_FALSE : E_FAIL;
    }
    HRESULT IsFormatSupported(const GUID* f) override {
        if (!f) return E_POINTER;
        return *f == TIME_FORMAT_FRAME || *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
    }
    HRESULT QueryPreferredFormat(GUID* f) override {
        if (!f) return E_POINTER;
        *f = TIME_FORMAT_MEDIA_TIME;
        return S_OK;
    }
    HRESULT GetTimeFormat(GUID* f) override {
        if (!f) return E_POINTER;
        std::lock_guard<std::mutex> g(m_seek);
        *f = m_format;
        return S_OK;
    }
    HRESULT IsUsingTimeFormat(const GUID* f) override {
        if (!f) return E_POINTER;
        std::lock_guard<std::mutex> g(m_seek);
        return *f == m_format ? S_OK : S_FALSE;
    }
    HRESULT SetTimeFormat(const GUID* f) override {
        if (!f) return E_POINTER;
        if (IsFormatSupported(f) != S_OK) return E_INVALIDARG;
        std::lock_guard<std::mutex> g(m_seek);
        m_format = *f;
        return S_OK;
    }
    HRESULT GetDuration(LONGLONG* p) override { return InFormat(kFrameSourceFrames, p); }
    HRESULT GetStopPosition(LONGLONG* p) override { return InFormat(kFrameSourceFrames, p); }
    HRESULT GetCurrentPosition(LONGLONG* p) override {
        // Locks here and calls the Locked variant, because InFormat would take the same
        // non-recursive mutex again.
        std::lock_guard<std::mutex> g(m_seek);
        return InFormatLocked(m_current, p);
    }
    HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG source,
                              const GUID* pSourceFormat) override {
        if (!pTarget) return E_POINTER;
        GUID current;
        // GetTimeFormat takes and releases the lock itself, so the conversion works on a copy of
        // the format.
        GetTimeFormat(&current);
        GUID to = pTargetFormat ? *pTargetFormat : current, from = pSourceFormat ? *pSourceFormat : current;
        if (IsFormatSupported(&to) != S_OK || IsFormatSupported(&from) != S_OK) return E_INVALIDARG;
        // Both directions go through whole frames, so media time is rounded down to a frame start:
        // 1000000 becomes frame 2 and comes back as 800000.
        LONGLONG frames = from == TIME_FORMAT_FRAME ? source : source / kFrameSourceFrameTime;
        *pTarget = to == TIME_FORMAT_FRAME ? frames : frames * kFrameSourceFrameTime;
        return S_OK;
    }
    // Acts only on an absolute current position. Other modes return S_OK and change nothing, and
    // the stop arguments are ignored.
    HRESULT SetPositions(LONGLONG* pCurrent, DWORD currentFlags, LONGLONG*, DWORD) override {
        if ((currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_AbsolutePositioning) return S_OK;
        if (!pCurrent) return E_POINTER;
        std::lock_guard<std::mutex> g(m_seek);
        LONGLONG frame = m_format == TIME_FORMAT_FRAME ? *pCurrent : *pCurrent / kFrameSourceFrameTime;
        // The end position, 50, is accepted too; a run from there delivers no frames, just the end
        // of the stream.
        if (frame < 0 || frame > kFrameSourceFrames) return E_INVALIDARG;
        // A worker that is already running does not see this; OnThreadCreate picks it up at the
        // next start.
        m_current = frame;
        return S_OK;
    }
    HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override {
        if (pCurrent) GetCurrentPosition(pCurrent);
        if (pStop) GetStopPosition(pStop);
        return S_OK;
    }
    HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override {
        if (pEarliest) *pEarliest = 0;
        if (pLatest) GetDuration(pLatest);
        return S_OK;
    }
    HRESULT SetRate(double rate) override { return rate == 1.0 ? S_OK : E_INVALIDARG; }
    HRESULT GetRate(double* p) override {
        if (!p) return E_POINTER;
        *p = 1.0;
        return S_OK;
    }
    HRESULT GetPreroll(LONGLONG* p) override {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }

  protected:
    HRESULT GetMediaType(CMediaType* pmt) override {
        return pmt->Set(
            VideoType(MEDIASUBTYPE_RGB24, kFrameSourceWidth, kFrameSourceHeight, 24, kFrameSourceFrameTime));
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        ALLOCATOR_PROPERTIES want = *pRequest, actual = {};
        want.cBuffers = 2;
        want.cbBuffer = kFrameSourceWidth * kFrameSourceHeight * 3;
        // The allocator may grant something other than what was asked, so the actual size is
        // checked: a frame needs 64 * 48 * 3 = 9216 bytes.
        HRESULT hr = pAlloc->SetProperties(&want, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT OnThreadCreate() override {
        std::lock_guard<std::mutex> g(m_seek);
        // m_current itself is not advanced by the run, so a second run without a seek starts at
        // the same frame again.
        m_first = m_next = m_current;
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample* sample) override {
        LONGLONG k, first;
        {
            // The lock covers only the counters; the pixels are drawn outside it from the copies k
            // and first.
            std::lock_guard<std::mutex> g(m_seek);
            // S_FALSE makes CSourceStream deliver the end of the stream and stop filling buffers.
            if (m_next >= kFrameSourceFrames) return S_FALSE;
            k = m_next++;
            first = m_first;
        }
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        const int size = kFrameSourceWidth * kFrameSourceHeight * 3;
        // Byte i belongs to column i / 3 % 64, row i / 192 and channel i % 3. For k = 3, byte 200
        // is column 2, row 1, channel 2: 6 + 2 + 15 + 120 = 143. Sums above 255 wrap in the BYTE
        // cast. A row of 192 bytes is a multiple of four, so it needs no padding.
        for (int i = 0; i < size; ++i)
            p[i] = BYTE((i / 3 % kFrameSourceWidth) * 3 + (i / (3 * kFrameSourceWidth)) * 2 + k * 5 +
                        i % 3 * 60);
        sample->SetActualDataLength(size);
        // Times count from the first frame of the run, not of the source: after a seek to frame
        // 10, frame 12 runs from 800000 to 1200000.
        REFERENCE_TIME start = (k - first) * kFrameSourceFrameTime, stop = start + kFrameSourceFrameTime;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        return S_OK;
    }

  private:
    HRESULT InFormat(LONGLONG frames, LONGLONG* p) {
        std::lock_guard<std::mutex> g(m_seek);
        return InFormatLocked(frames, p);
    }
    // The caller must hold m_seek, since m_format is read here.
    HRESULT InFormatLocked(LONGLONG frames, LONGLONG* p) const {
        if (!p) return E_POINTER;
        *p = m_format == TIME_FORMAT_FRAME ? frames : frames * kFrameSourceFrameTime;
        return S_OK;
    }

    std::mutex m_seek;
    GUID m_format = TIME_FORMAT_MEDIA_TIME;
    // Kept in frames whatever the time format is, so changing the format does not move the
    // position.
    LONGLONG m_current = 0; // frames
    LONGLONG m_first = 0, m_next = 0;
};

class FrameSource : public CSource {
  public:
    FrameSource(LPUNKNOWN outer, HRESULT* phr) : CSource(L"Frame Source", outer, CLSID_FrameSource, phr) {
        // The pointer is not kept: the CSourceStream constructor adds the pin to the filter, which
        // deletes it in its own destructor.
        new FrameSourceStream(phr, this);
    }
};

// The comma expression drops the registration's result and gives the constant a value, so the call
// runs during static initialisation.
[[maybe_unused]] const bool s_registered = (CoRegisterClass(CLSID_FrameSource, &CreateFrameSource), true);

} // namespace

HRESULT CreateFrameSource(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object may ask only for IUnknown, as COM requires.
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    auto* f = new FrameSource(outer, &hr);
    // The filter starts with no references and this query adds the first, so after a failure it is
    // deleted, not released. The non-delegating form gives an outer object the filter's own
    // IUnknown.
    if (SUCCEEDED(hr)) hr = f->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete f;
    return hr;
}
