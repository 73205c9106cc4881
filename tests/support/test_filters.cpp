/*
 * Gives a test both ends of a filter graph and a copying middle, and lets the test thread watch
 * the streaming threads at work. For each sample the source pin runs GetDeliveryBuffer, FillBuffer
 * and Deliver in turn; the sample may pass through Transform and ends in the renderer's
 * DoRenderSample, which stores a copy. The source pin and the renderer guard their counters and
 * lists with a mutex and signal a condition variable, on which the Wait methods block. The
 * transform has no waits and makes do with atomics.
 */
#include "support/test_filters.h"

#include <chrono>
#include <cstring>
#include <cwchar>

namespace {
// {3D6F5E60-2A1B-4C8E-9B1F-6A7D2E4C5B01} and neighbours: the test filters' own class ids.
DEFINE_GUID(CLSID_TestSource, 0x3D6F5E60, 0x2A1B, 0x4C8E, 0x9B, 0x1F, 0x6A, 0x7D, 0x2E, 0x4C, 0x5B, 0x01);
DEFINE_GUID(CLSID_TestTransform, 0x3D6F5E60, 0x2A1B, 0x4C8E, 0x9B, 0x1F, 0x6A, 0x7D, 0x2E, 0x4C, 0x5B, 0x02);
DEFINE_GUID(CLSID_CapturingRenderer, 0x3D6F5E60, 0x2A1B, 0x4C8E, 0x9B, 0x1F, 0x6A, 0x7D, 0x2E, 0x4C, 0x5B,
            0x03);

// The predicate runs with m held, so it reads the guarded fields directly; calling a getter that
// locks the same non-recursive mutex would deadlock. A condition that already holds returns true
// at once, and a time-out returns the predicate's last value.
template <class Pred> bool waitUntil(std::mutex& m, std::condition_variable& cv, int timeoutMs, Pred pred) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::milliseconds(timeoutMs), pred);
}

// The reference added here goes to the caller through pp. The returned pointer carries none of its
// own, so it is valid only while that reference or another one lives.
template <class F> F* handOut(F* f, IBaseFilter** pp) {
    f->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(pp));
    return f;
}
} // namespace

CComPtr<IPin> PinOf(IBaseFilter* filter, PIN_DIRECTION dir, int n) {
    CComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(&pins))) return nullptr;
    for (;;) {
        CComPtr<IPin> pin;
        if (pins->Next(1, &pin, nullptr) != S_OK) return nullptr;
        PIN_DIRECTION d;
        pin->QueryDirection(&d);
        // The direction is tested first, so n counts down only on matching pins. With pins in,
        // out, out and n = 1 for outputs, the first output takes n to 0 and the second is
        // returned.
        if (d == dir && n-- == 0) return pin;
    }
}

CMediaType VideoType(const GUID& subtype, int width, int height, WORD bitCount,
                     REFERENCE_TIME avgTimePerFrame) {
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // A negative height stays in biHeight to mark a top-down frame, but the image size needs its
    // magnitude.
    int h = height < 0 ? -height : height;
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, rounded up to 96, so
    // 12 bytes a row.
    DWORD image = DWORD(((width * bitCount + 31) & ~31) / 8) * DWORD(h);
    vih->AvgTimePerFrame = avgTimePerFrame;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = bitCount;
    // FOURCC subtypes name their compression; the RGB subtypes are BI_RGB.
    bool fourcc = subtype.Data2 == 0x0000 && subtype.Data3 == 0x0010;
    // A FOURCC subtype carries its code in Data1, so MEDIASUBTYPE_YUY2 gives the compression
    // 'YUY2'.
    vih->bmiHeader.biCompression = fourcc ? subtype.Data1 : DWORD(BI_RGB);
    vih->bmiHeader.biSizeImage = image;
    mt.SetSampleSize(image);
    return mt;
}

// A frame takes two bytes per channel: 44,100 Hz stereo gives a block of 4 bytes and 176,400 bytes
// per second.
CMediaType PcmType(int sampleRate, int channels) {
    WAVEFORMATEX wfx = {WAVE_FORMAT_PCM,
                        WORD(channels),
                        DWORD(sampleRate),
                        DWORD(sampleRate * channels * 2),
                        WORD(channels * 2),
                        16,
                        0};
    CMediaType mt;
    CreateAudioMediaType(&wfx, &mt, TRUE);
    return mt;
}

// --- TestSource -----------------------------------------------------------------------------

TestSourceStream::TestSourceStream(HRESULT* phr, CSource* filter, LPCWSTR name, TestStreamConfig config)
    : CSourceStream(L"TestSourceStream", phr, filter, name), m_config(std::move(config)) {
    // The test reads m_config because config has been moved from by now.
    if (!m_config.mediaType.IsValid()) m_config.mediaType = VideoType(MEDIASUBTYPE_RGB32, 16, 16, 32);
}

int TestSourceStream::Filled() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_filled;
}

std::vector<HRESULT> TestSourceStream::DeliverResults() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_results;
}

int TestSourceStream::BufferRequests() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests;
}

bool TestSourceStream::WaitingForBuffer() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_waiting;
}

bool TestSourceStream::WaitForFilled(int n, int timeoutMs) const {
    return waitUntil(m_lock, m_changed, timeoutMs, [&] { return m_filled >= n; });
}

// The request count is cumulative, and m_waiting is raised before the allocator is asked. With a
// buffer free the flag is up only briefly, so this wait suits tests that keep the buffers
// occupied, for instance with HoldSamples.
bool TestSourceStream::WaitForBufferWait(int n, int timeoutMs) const {
    return waitUntil(m_lock, m_changed, timeoutMs, [&] { return m_requests >= n && m_waiting; });
}

HRESULT TestSourceStream::GetMediaType(CMediaType* pMediaType) {
    return pMediaType->Set(m_config.mediaType);
}

HRESULT TestSourceStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
    ALLOCATOR_PROPERTIES want = *pRequest, actual = {};
    want.cBuffers = m_config.bufferCount;
    // A sample size of 0 or 1 says nothing useful about the buffer, hence the fallback. The
    // default 16 x 16 RGB32 type gives 64 bytes a row and 1,024 in all.
    want.cbBuffer = m_config.bufferSize                      ? m_config.bufferSize
                    : m_config.mediaType.GetSampleSize() > 1 ? LONG(m_config.mediaType.GetSampleSize())
                                                             : 4096;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // SetProperties may succeed and still grant less than was asked; more than asked is fine.
    return actual.cBuffers < want.cBuffers || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT TestSourceStream::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                            REFERENCE_TIME* pEndTime, DWORD dwFlags) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        ++m_requests;
        m_waiting = true;
        m_changed.notify_all();
    }
    // This call can block until a buffer comes back from downstream. The lock is not held across
    // it, or the getters and waits would block as well and nobody could see m_waiting set.
    HRESULT hr = CSourceStream::GetDeliveryBuffer(ppSample, pStartTime, pEndTime, dwFlags);
    std::lock_guard<std::mutex> g(m_lock);
    m_waiting = false;
    m_changed.notify_all();
    return hr;
}

HRESULT TestSourceStream::Deliver(IMediaSample* pSample) {
    // Delivery runs unlocked because it can execute the whole downstream chain. Until it returns,
    // the sample counts in Filled but has no entry in DeliverResults. No wait looks at m_results,
    // so there is no notification here.
    HRESULT hr = CSourceStream::Deliver(pSample);
    std::lock_guard<std::mutex> g(m_lock);
    m_results.push_back(hr);
    return hr;
}

HRESULT TestSourceStream::FillBuffer(IMediaSample* pSample) {
    int k;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // k is the index of the next sample and stays the same until m_filled goes up at the end,
        // so a fill that ends or fails is not counted. Dropping the lock lets the fill callback
        // use the getters.
        k = m_filled;
    }
    // With a sampleCount of 3, calls with k = 0, 1 and 2 fill samples and the fourth call answers
    // endResult.
    if (m_config.sampleCount >= 0 && k >= m_config.sampleCount) return m_config.endResult;
    HRESULT hr;
    if (m_config.fill) {
        hr = m_config.fill(pSample, k);
    } else {
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        std::memset(data, k & 0xFF, size_t(pSample->GetSize()));
        hr = pSample->SetActualDataLength(pSample->GetSize());
    }
    if (hr != S_OK) return hr;
    // The product is 64-bit because sampleDuration is a REFERENCE_TIME. Sample 3 at the default
    // duration runs from 1,200,000 to 1,600,000.
    REFERENCE_TIME start = k * m_config.sampleDuration, stop = start + m_config.sampleDuration;
    pSample->SetTime(&start, &stop);
    pSample->SetSyncPoint(TRUE);
    std::lock_guard<std::mutex> g(m_lock);
    ++m_filled;
    m_changed.notify_all();
    return S_OK;
}

TestSource::TestSource() : CSource(L"TestSource", nullptr, CLSID_TestSource) {}

TestSource* TestSource::Create(std::vector<TestStreamConfig> streams, IBaseFilter** ppFilter) {
    auto* f = new TestSource();
    for (size_t i = 0; i < streams.size(); ++i) {
        wchar_t name[16];
        std::swprintf(name, 16, L"Out%zu", i);
        HRESULT hr = S_OK;
        // The base class constructor adds the pin to f, which deletes it in its own destructor, so
        // the pointer is not kept. Pins are added in order, which lets Stream(n) find
        // configuration n.
        new TestSourceStream(&hr, f, name, std::move(streams[i]));
    }
    return handOut(f, ppFilter);
}

// --- TestTransform --------------------------------------------------------------------------

TestTransform::TestTransform(std::function<HRESULT(int)> decide)
    : CTransformFilter(L"TestTransform", nullptr, CLSID_TestTransform), m_decide(std::move(decide)) {}

TestTransform* TestTransform::Create(IBaseFilter** ppFilter, std::function<HRESULT(int)> decide) {
    return handOut(new TestTransform(std::move(decide)), ppFilter);
}

HRESULT TestTransform::CheckInputType(const CMediaType* mtIn) {
    return mtIn && mtIn->IsValid() ? S_OK : E_FAIL;
}

HRESULT TestTransform::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
    // Transform copies bytes unchanged, so an output type that differs from the input type would
    // misdescribe the data.
    return *mtIn == *mtOut ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestTransform::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    return pMediaType->Set(m_pInput->CurrentMediaType());
}

HRESULT TestTransform::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) {
    ALLOCATOR_PROPERTIES in = {1, 4096, 1, 0};
    // The output buffer gets the size of the upstream allocator's buffers, so a full input sample
    // fits; 4,096 bytes stand in when there is no allocator yet.
    if (IMemAllocator* upstream = m_pInput->PeekAllocator()) upstream->GetProperties(&in);
    ALLOCATOR_PROPERTIES want = *pProp, actual = {};
    want.cBuffers = 1;
    want.cbBuffer = in.cbBuffer;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT TestTransform::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    // The index advances before m_decide is asked, so dropped and failed samples count in
    // Transformed too.
    int k = m_transformed++;
    HRESULT hr = m_decide ? m_decide(k) : S_OK;
    if (hr != S_OK) return hr;
    BYTE *src = nullptr, *dst = nullptr;
    pIn->GetPointer(&src);
    pOut->GetPointer(&dst);
    LONG n = pIn->GetActualDataLength();
    // A sample longer than the output buffer fails here, before the copy could overrun it.
    if (n > pOut->GetSize()) return E_FAIL;
    std::memcpy(dst, src, size_t(n));
    return pOut->SetActualDataLength(n);
}

HRESULT TestTransform::EndOfStream() {
    ++m_eos;
    // The base class passes the end of stream on; without this call the filters downstream would
    // not see it.
    return CTransformFilter::EndOfStream();
}

// --- CapturingRenderer ----------------------------------------------------------------------

std::function<bool(const CMediaType&)> AcceptAll() {
    return [](const CMediaType&) { return true; };
}

std::function<bool(const CMediaType&)> AcceptOnly(const GUID& majortype, const GUID& subtype) {
    // The GUIDs are captured by value because the returned function outlives the reference
    // parameters.
    return [majortype, subtype](const CMediaType& mt) {
        return *mt.Type() == majortype && *mt.Subtype() == subtype;
    };
}

CapturingRenderer::CapturingRenderer(std::function<bool(const CMediaType&)> accept)
    : CBaseRenderer(CLSID_CapturingRenderer, L"CapturingRenderer", nullptr, nullptr),
      m_accept(std::move(accept)) {}

CapturingRenderer::~CapturingRenderer() {
    // Samples still held would otherwise never lose the reference taken in DoRenderSample.
    ReleaseHeld();
}

CapturingRenderer* CapturingRenderer::Create(std::function<bool(const CMediaType&)> accept,
                                             IBaseFilter** ppFilter) {
    return handOut(new CapturingRenderer(std::move(accept)), ppFilter);
}

std::vector<CapturedSample> CapturingRenderer::Samples() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_samples;
}

size_t CapturingRenderer::SampleCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_samples.size();
}

int CapturingRenderer::EndOfStreamCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_eos;
}

// Before the input pin exists the result is an empty CMediaType.
CMediaType CapturingRenderer::ConnectedType() {
    CMediaType mt;
    if (m_pInputPin) m_pInputPin->ConnectionMediaType(&mt);
    return mt;
}

bool CapturingRenderer::WaitForSamples(size_t n, int timeoutMs) const {
    return waitUntil(m_lock, m_changed, timeoutMs, [&] { return m_samples.size() >= n; });
}

// m_eos and m_samples are never reset, so on a second run of the same renderer this returns at
// once, and WaitForSamples needs a total over both runs.
bool CapturingRenderer::WaitForEndOfStream(int timeoutMs) const {
    return waitUntil(m_lock, m_changed, timeoutMs, [&] { return m_eos > 0; });
}

// Switching holding off affects later samples only; those already held stay until ReleaseHeld,
// which in turn leaves m_hold as it is.
void CapturingRenderer::HoldSamples(bool hold) {
    std::lock_guard<std::mutex> g(m_lock);
    m_hold = hold;
}

void CapturingRenderer::ReleaseHeld() {
    std::vector<IMediaSample*> held;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The list is emptied under the lock but released outside it, since a release can return a
        // buffer to its allocator and wake a streaming thread that soon needs m_lock.
        held.swap(m_held);
    }
    for (IMediaSample* s : held)
        s->Release();
}

HRESULT CapturingRenderer::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    return m_accept(*pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CapturingRenderer::DoRenderSample(IMediaSample* pMediaSample) {
    // Only failures take effect: a success code such as S_FALSE set by the test is ignored, and
    // the sample is kept.
    if (FAILED(m_renderResult)) return m_renderResult;
    CapturedSample c;
    BYTE* data = nullptr;
    pMediaSample->GetPointer(&data);
    // The bytes are copied because the buffer can be refilled once the sample is released.
    c.data.assign(data, data + pMediaSample->GetActualDataLength());
    c.timeResult = pMediaSample->GetTime(&c.start, &c.stop);
    c.syncPoint = pMediaSample->IsSyncPoint() == S_OK;
    c.discontinuity = pMediaSample->IsDiscontinuity() == S_OK;
    c.preroll = pMediaSample->IsPreroll() == S_OK;
    std::lock_guard<std::mutex> g(m_lock);
    m_samples.push_back(std::move(c));
    if (m_hold) {
        // The extra reference keeps the buffer from its allocator. With a source connected
        // directly and its default single buffer, the second request then blocks, which
        // WaitForBufferWait(2, ...) detects.
        pMediaSample->AddRef();
        m_held.push_back(pMediaSample);
    }
    m_changed.notify_all();
    return S_OK;
}

HRESULT CapturingRenderer::EndOfStream() {
    {
        // The count goes up before the base class acts, so WaitForEndOfStream can return while the
        // base class is still handling the end.
        std::lock_guard<std::mutex> g(m_lock);
        ++m_eos;
        m_changed.notify_all();
    }
    return CBaseRenderer::EndOfStream();
}
