#include "Filters/GifAccumFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <new>
#include <thread>

#include "Filters/GifDither.h"
#include "Filters/GifFixedPalette.h"
#include "dshow/filters/filterclass.h"
#include "gdi/gdi.h"

namespace {

// Frames larger than this are not taken: GIF sizes are 16-bit, and this bounds the buffers.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

bool SizeInRange(int width, int height) {
    return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF &&
           int64_t(width) * height <= kMaxPixels;
}

// Where each accepted format block keeps its bitmap header's width and height.
struct FormatLayout {
    const GUID* formatType;
    ULONG minimumSize;
    size_t widthAt, heightAt;
};
const FormatLayout kFormats[] = {
    {&FORMAT_VideoInfo, 88, 52, 56},
    {&FORMAT_VideoInfo2, 112, 76, 80},
    {&FORMAT_MPEGVideo, 104, 52, 56},
    {&FORMAT_MPEG2Video, 136, 76, 80},
};

int32_t ReadInt32(const BYTE* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A memory context with a 32-bit section selected, released on every way out.
struct DibSection {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;

    DibSection(int width, int height) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        if (dc) bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap) previous = SelectObject(dc, bitmap);
    }
    ~DibSection() {
        if (previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    bool Ok() const { return dc && bitmap && previous && bits; }
};

} // namespace

GifAccumFilter* GifAccumFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    HRESULT hr = S_OK;
    GifAccumFilter* filter = new (std::nothrow) GifAccumFilter(pUnk, &hr);
    if (!filter) hr = E_OUTOFMEMORY;
    if (phr) *phr = hr;
    return filter;
}

namespace {
// Frames dithered on workers, several at a time: for frames large enough to gain from it (a
// small frame costs less than handing it over).
int DitherThreads(int width, int height) {
    if (int64_t(width) * height < 128 * 128) return 0;
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 8);
}
} // namespace

GifAccumFilter::GifAccumFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseRenderer(CLSID_GifAccumFilter, L"Torvel Gif File Writer", pUnk, phr) {}

GifAccumFilter::~GifAccumFilter() = default;

HRESULT GifAccumFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IGifAccum) return GetInterface(static_cast<IGifAccum*>(this), ppv);
    return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT GifAccumFilter::CheckMediaType(const CMediaType* pmt) {
    if (!pmt) return E_POINTER;
    // A type that changes while frames arrive must not change the sizes under Receive.
    CAutoLock lock(&m_csSettings);
    if (pmt->majortype != MEDIATYPE_Video || pmt->subtype != MEDIASUBTYPE_RGB32) return E_INVALIDARG;
    const FormatLayout* layout = nullptr;
    for (const FormatLayout& f : kFormats)
        if (pmt->formattype == *f.formatType) layout = &f;
    if (!layout) return E_INVALIDARG;
    // A block too short to hold the size leaves the size as it was.
    if (pmt->pbFormat && pmt->cbFormat >= layout->minimumSize) {
        m_inWidth = ReadInt32(pmt->pbFormat + layout->widthAt);
        m_inHeight = ReadInt32(pmt->pbFormat + layout->heightAt);
    }
    if (m_configured) return S_OK;
    if (!m_resize) {
        m_outWidth = m_inWidth;
        m_outHeight = std::abs(m_inHeight);
    } else if (m_outWidth == m_inWidth && m_outHeight == std::abs(m_inHeight)) {
        m_resize = 0;
    }
    m_accumulator.Begin(m_outWidth, m_outHeight);
    m_configured = 1;
    return S_OK;
}

bool GifAccumFilter::ScaleFrame(const BYTE* data, int inRows, bool topDown) {
    DibSection source(m_inWidth, topDown ? -inRows : inRows);
    DibSection destination(m_outWidth, m_outHeight);
    if (!source.Ok() || !destination.Ok()) return false;
    std::memcpy(source.bits, data, size_t(m_inWidth) * inRows * 4);
    SetStretchBltMode(destination.dc, HALFTONE);
    if (!StretchBlt(destination.dc, 0, 0, m_outWidth, m_outHeight, source.dc, 0, 0, m_inWidth, inRows,
                    SRCCOPY))
        return false;
    const auto* bits = static_cast<const uint8_t*>(destination.bits);
    m_frame.assign(bits, bits + size_t(m_outWidth) * m_outHeight * 4);
    return true;
}

int GifAccumFilter::InputRows() const {
    // A negative height is a top-down frame: its first row in memory is the top of the picture.
    return m_inHeight < 0 ? (m_inHeight == INT32_MIN ? 0 : -m_inHeight) : m_inHeight;
}

bool GifAccumFilter::CanMakeFrame(const BYTE* data, LONG length) const {
    const int inRows = InputRows();
    if (!data || !SizeInRange(m_inWidth, inRows) || !SizeInRange(m_outWidth, m_outHeight)) return false;
    return length >= 0 && size_t(length) >= size_t(m_inWidth) * 4 * inRows;
}

bool GifAccumFilter::MakeWorkingFrame(const BYTE* data) {
    const bool topDown = m_inHeight < 0;
    const int inRows = InputRows();
    const size_t rowBytes = size_t(m_inWidth) * 4;
    // Frames whose size differs from the GIF's are scaled, also after a later change of type.
    if (m_resize || m_inWidth != m_outWidth || inRows != m_outHeight)
        return ScaleFrame(data, inRows, topDown);
    m_frame.resize(rowBytes * inRows);
    // The GIF's frames are kept bottom row first, as a bottom-up bitmap has them.
    for (int y = 0; y < inRows; ++y)
        std::memcpy(m_frame.data() + size_t(y) * rowBytes,
                    data + size_t(topDown ? inRows - 1 - y : y) * rowBytes, rowBytes);
    return true;
}

HRESULT GifAccumFilter::Receive(IMediaSample* pSample) {
    CAutoLock lock(&m_csSettings);
    if (!pSample || !m_configured || m_path[0] == 0) return S_OK;
    BYTE* data = nullptr;
    REFERENCE_TIME start = 0, end = 0;
    if (FAILED(pSample->GetPointer(&data)) || !data) return S_OK;
    // A sample without its end time cannot be paced.
    if (pSample->GetTime(&start, &end) != S_OK) return S_OK;
    // A frame that cannot be made is as if it had not come; one that the pacing drops costs no more
    // than the checks.
    if (!CanMakeFrame(data, pSample->GetActualDataLength()) || !m_pacer.Take(start, end)) return S_OK;
    // Taken but not made (the scaling failed): the frame before shows on in its place.
    if (!MakeWorkingFrame(data)) return S_OK;
    if (!m_dither) {
        try {
            m_dither = std::make_unique<GifDitherQueue>(DitherThreads(m_outWidth, m_outHeight),
                                                        2 * DitherThreads(m_outWidth, m_outHeight) + 1);
        } catch (const std::exception&) {
            return S_OK; // no memory for the frame: dropped, as any frame it cannot take
        }
    }
    const auto take = [this](const GifDitherQueue::Frame& f) { TakeFrame(f); };
    GifDitherQueue::Frame& frame = m_dither->Next(take);
    frame.pixels.swap(m_frame); // each keeps its buffer for a later frame
    frame.width = m_outWidth;
    frame.height = m_outHeight;
    frame.quality = m_quality;
    frame.shownAt = m_pacer.ShownAt();
    m_dither->Submit(take);
    return S_OK;
}

namespace {
// A delay in hundredths as the accumulator takes it (milliseconds), held to what a GIF can say.
int DelayMs(int64_t hundredths) {
    return int(std::clamp<int64_t>(hundredths, 0, 0xFFFF) * 10);
}
} // namespace

void GifAccumFilter::TakeFrame(const GifDitherQueue::Frame& f) {
    if (f.indices.size() != size_t(f.width) * f.height) return;
    // The frame before shows until this one does.
    if (m_added) m_accumulator.SetLastDelay(DelayMs(f.shownAt - m_addedAt));
    // This one's delay is known with the next frame, or at the end.
    m_accumulator.AddFrame(0, f.indices.data(), f.width, GifPaletteCopy(), kGifFixedPaletteCount);
    m_added = true;
    m_addedAt = f.shownAt;
}

void GifAccumFilter::EndLastFrame() {
    const auto& records = m_accumulator.Records();
    if (!m_added || records.empty()) return;
    const int64_t last = m_pacer.EndAt() - m_addedAt;
    if (last >= GifFramePacer::kMinDelay || records.size() < 2) {
        m_accumulator.SetLastDelay(DelayMs(std::max(last, GifFramePacer::kMinDelay)));
        return;
    }
    // Too short to be shown: the frame before shows in its place until the end.
    const int before = records[records.size() - 2].delayMs;
    m_accumulator.DropLastFrame();
    m_accumulator.SetLastDelay(DelayMs(before / 10 + last));
}

HRESULT GifAccumFilter::EndOfStream() {
    NotifyEvent(EC_GIFACCUM_EOS, 0, 0);
    HRESULT hr = S_OK;
    {
        CAutoLock lock(&m_csSettings);
        if (m_dither) m_dither->Drain([this](const GifDitherQueue::Frame& f) { TakeFrame(f); });
        EndLastFrame();
        if (m_path[0] != 0) hr = m_accumulator.WriteAnimation(m_path);
        m_accumulator.Reset();
    }
    // The host must not take a missing or partial GIF for a finished one.
    if (FAILED(hr)) NotifyEvent(EC_ERRORABORT, hr, 0);
    return CBaseRenderer::EndOfStream();
}

HRESULT GifAccumFilter::SetGifAccumFilePath(const wchar_t* path) {
    CAutoLock lock(&m_csSettings);
    if (!path) return E_POINTER;
    const size_t length = std::wcslen(path);
    if (length >= MAX_PATH) return E_INVALIDARG;
    std::wmemcpy(m_path, path, length + 1);
    return S_OK;
}

HRESULT GifAccumFilter::GetGifAccumLastFrameTime(REFERENCE_TIME* time) {
    CAutoLock lock(&m_csSettings);
    if (!time) return E_POINTER;
    *time = m_pacer.LastFrameEnd();
    return S_OK;
}

HRESULT GifAccumFilter::SetGifAccumSetQuality(int quality) {
    CAutoLock lock(&m_csSettings);
    m_quality = quality;
    return S_OK;
}

HRESULT GifAccumFilter::SetGifAccumSetFPS(int fps) {
    CAutoLock lock(&m_csSettings);
    // The frames taken so far stand on the ticks of the rate they were taken at.
    if (m_pacer.Started()) return VFW_E_WRONG_STATE;
    return m_pacer.SetFps(fps) ? S_OK : E_INVALIDARG;
}

HRESULT GifAccumFilter::SetGifAccumSetResolution(int width, int height) {
    CAutoLock lock(&m_csSettings);
    if (!SizeInRange(width, height)) return E_INVALIDARG;
    // The accumulator has begun with the size fixed at connection.
    if (m_configured) return VFW_E_WRONG_STATE;
    m_outWidth = width;
    m_outHeight = height;
    m_resize = 1;
    return S_OK;
}

HRESULT CreateGifAccumFilter(void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = S_OK;
    GifAccumFilter* filter = GifAccumFilter::CreateInstance(nullptr, &hr);
    return HandOutFilter(filter, hr, IID_IBaseFilter, ppFilter);
}
