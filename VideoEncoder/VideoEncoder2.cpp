/*
 * Wraps an H.263 coder in a DirectShow transform filter. The factory builds the coder first and
 * gives it to the filter, which owns it from then on. While connecting, the type checks admit
 * RGB32 input and a FlvH263 stream as output, and DecideBufferSize sizes the output sample from
 * the coder's dimensions. When streaming, Transform passes each sample to Encode, which carries
 * over its times, settles the row order, runs the coder and copies the picture out.
 */
#include "VideoEncoder/VideoEncoder2.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "GenericDShow/CommonUtils/EncoderOutput.h"
#include "Orvantis/LogHolder.h"
#include "VideoEncoder/h263_coder.h"
#include "dshow/filters/filterclass.h"

#define ORV_LOG_SOURCE ".\\VideoEncoder\\VideoEncoder2.cpp"

namespace {

// Pictures of a few macroblock rows gain nothing from more threads than they have rows of work.
int CoderThreads(int width, int height) {
    // Computed before the coder has checked the size, so any int must do.
    const long long macroblocks = ((std::max(width, 0) + 15LL) / 16) * ((std::max(height, 0) + 15LL) / 16);
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    const long long processors = std::max(1u, std::thread::hardware_concurrency());
    // One thread per 40 macroblocks, within the processor count and 1 to 16. With 8 processors,
    // 640 x 480 has 40 x 30 = 1200 macroblocks, which would allow 30 threads and gets 8; 176 x 144
    // has 99 and gets 2.
    return int(std::clamp(std::min(processors, macroblocks / 40), 1LL, 16LL));
}

// Whether a type's frames come top row first: a VIDEOINFOHEADER with a negative height.
bool IsTopDown(const AM_MEDIA_TYPE& mt) {
    // The length is checked before the cast, as the format block may be shorter than the
    // structure; such a type counts as bottom-up.
    if (mt.formattype != FORMAT_VideoInfo || !mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER))
        return false;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader.biHeight < 0;
}

} // namespace

VideoEncoder2* VideoEncoder2::CreateInstance(int width, int height, int quality, int keyframe, LPUNKNOWN pUnk,
                                             HRESULT* phr) {
    HRESULT hr = S_OK;
    VideoEncoder2* filter = nullptr;
    try {
        auto coder =
            std::make_unique<H263Coder>(width, height, quality, keyframe, CoderThreads(width, height));
        filter = new VideoEncoder2(std::move(coder), pUnk);
    } catch (const std::invalid_argument&) {
        // This handler has to stand before the next one: invalid_argument derives from
        // std::exception and would otherwise be reported as E_OUTOFMEMORY.
        hr = E_INVALIDARG;
    } catch (const std::exception&) {
        hr = E_OUTOFMEMORY;
    }
    if (phr) *phr = hr;
    return filter;
}

VideoEncoder2::VideoEncoder2(std::unique_ptr<H263Coder> coder, LPUNKNOWN pUnk)
    : CTransformFilter(L"Torvel VideoEncoder2", pUnk, CLSID_VideoEncoder2), m_coder(std::move(coder)) {}

// Defined here because destroying the unique_ptr needs the complete H263Coder, which the header
// only declares.
VideoEncoder2::~VideoEncoder2() = default;

HRESULT VideoEncoder2::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT VideoEncoder2::CheckInputType(const CMediaType* mtIn) {
    if (!mtIn) return E_POINTER;
    if (*mtIn->FormatType() != FORMAT_VideoInfo || *mtIn->Subtype() != MEDIASUBTYPE_RGB32)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT VideoEncoder2::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
    if (!mtIn || !mtOut) return E_POINTER;
    if (*mtIn->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
    if (*mtIn->Subtype() != MEDIASUBTYPE_RGB32) return E_FAIL;
    if (*mtOut->Type() != MEDIATYPE_Stream || *mtOut->Subtype() != MEDIASUBTYPE_FlvH263 ||
        *mtOut->FormatType() != FORMAT_None)
        return E_FAIL;
    return S_OK;
}

HRESULT VideoEncoder2::GetMediaType(int iPosition, CMediaType* pMediaType) {
    CAutoLock lock(&m_csFilter);
    return Dsh::GetStreamOutputType(iPosition, pMediaType, MEDIASUBTYPE_FlvH263);
}

HRESULT VideoEncoder2::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pRequest) {
    // The base class creates its pins on first request, so m_pInput can still be null.
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    // Four bytes per pixel of the coder's dimensions: 640 by 480 asks for 1,228,800 bytes. Encode
    // still checks each picture against the buffer it really gets.
    return Dsh::RequestSingleBuffer(pAllocator, pRequest,
                                    LONG(size_t(m_coder->linex()) * size_t(m_coder->paddedHeight()) * 4));
}

HRESULT VideoEncoder2::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    if (!pIn || !pOut) {
        ORV_ERROR("VideoEncoder2::Transform Bad Pointer");
        return E_POINTER;
    }
    return Encode(pIn, pOut);
}

HRESULT VideoEncoder2::Encode(IMediaSample* pIn, IMediaSample* pOut) {
    if (!pIn || !pOut) return E_POINTER;

    REFERENCE_TIME start, stop;
    if (pIn->GetTime(&start, &stop) == S_OK) pOut->SetTime(&start, &stop);
    LONGLONG mediaStart, mediaStop;
    if (pIn->GetMediaTime(&mediaStart, &mediaStop) == S_OK) pOut->SetMediaTime(&mediaStart, &mediaStop);
    pOut->SetPreroll(FALSE);
    AM_MEDIA_TYPE* pmt = nullptr;
    pIn->GetMediaType(&pmt);
    // Recorded before the data checks below, so a type that arrives on a dropped frame still sets
    // the row order for the frames after it. It must also be read before DeleteMediaType releases
    // the format block.
    if (pmt) m_sampleTopDown = IsTopDown(*pmt);
    pOut->SetMediaType(pmt);
    DeleteMediaType(pmt);

    BYTE* data = nullptr;
    pIn->GetPointer(&data);
    if (!data) {
        ORV_TRACE("VideoEncoder2::Encode if ( NULL == pData )");
        // From Transform, S_FALSE tells the base class not to deliver the output sample, while
        // streaming goes on.
        return S_FALSE;
    }
    const LONG length = pIn->GetActualDataLength();
    if (length <= 0) {
        ORV_TRACE("VideoEncoder2::Encode \tif ( 0 == nnn )");
        return S_FALSE;
    }

    // The one thing taken from the type: a top-down frame is coded upright too.
    const bool topDown = m_sampleTopDown.value_or(m_pInput && IsTopDown(m_pInput->CurrentMediaType()));
    const bool key = m_coder->Encode(data, size_t(length), topDown);

    // A picture that does not fit the sample is not cut: a cut picture would corrupt every picture
    // predicted from it. The stream fails instead.
    BYTE* out = nullptr;
    pOut->GetPointer(&out);
    const LONG size = pOut->GetSize();
    // The sign is tested before the cast, since a size of -1 would become a huge size_t and let a
    // picture of any length through to the memcpy.
    if (!out || size < 0 || m_coder->size() > size_t(size)) return VFW_E_BUFFER_OVERFLOW;
    std::memcpy(out, m_coder->data(), m_coder->size());
    pOut->SetActualDataLength(LONG(m_coder->size()));
    pOut->SetSyncPoint(key ? TRUE : FALSE);
    return S_OK;
}

HRESULT CreateVideoEncoder2(int width, int height, int quality, int keyframe, void** ppFilter) {
    if (!ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    HRESULT hr = E_FAIL;
    // hr is set whenever CreateInstance returns, so with a null filter it holds the reason,
    // replacing the E_FAIL above.
    VideoEncoder2* filter = VideoEncoder2::CreateInstance(width, height, quality, keyframe, nullptr, &hr);
    return HandOutFilter(filter, hr, IID_IBaseFilter, ppFilter);
}
