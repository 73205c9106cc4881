/*
 * Wraps the plain-buffer conversion in a transform filter. Each step, from type negotiation to the
 * single frame, reads the media type afresh through parse, so no copy of the format has to be kept
 * in step with the connection. The input type fixes everything on the output side: one RGB32 type
 * is offered, the buffers are sized from it, and a frame is checked against it before conversion.
 * A static initialiser makes the filter known to the platform.
 */
#include "dshow/filters/colorconverter.h"

#include <new>
#include <string>

#include "com/devenum.h"
#include "dshow/filters/colorconvert.h"
#include "dshow/formats.h"
#include "dshow/transform.h"
#include "velisk/platform_log.h"

namespace {

using colorconv::PixelFormat;

// What parse extracts from a media type. The sign of the header's height ends up in topDown, and
// the defaults hold until parse succeeds.
struct VideoFormat {
    PixelFormat format = PixelFormat::Unknown;
    int width = 0;
    int height = 0; // always positive
    bool topDown = false;
    REFERENCE_TIME avgTimePerFrame = 0;
};

// The bit count is compared for RGB alone, where a header that contradicts its subtype is refused.
// The YUV subtypes fix their own layout, so their bit count is ignored.
PixelFormat formatOf(const GUID& subtype, WORD bitCount) {
    if (subtype == MEDIASUBTYPE_RGB24) return bitCount == 24 ? PixelFormat::RGB24 : PixelFormat::Unknown;
    if (subtype == MEDIASUBTYPE_RGB32) return bitCount == 32 ? PixelFormat::RGB32 : PixelFormat::Unknown;
    if (subtype == MEDIASUBTYPE_YUY2) return PixelFormat::YUY2;
    if (subtype == MEDIASUBTYPE_UYVY) return PixelFormat::UYVY;
    if (subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV) return PixelFormat::I420;
    if (subtype == MEDIASUBTYPE_YV12) return PixelFormat::YV12;
    return PixelFormat::Unknown;
}

// The frame a video type describes, or false when the converter cannot read it.
bool parse(const CMediaType* mt, VideoFormat* out) {
    if (!mt || *mt->Type() != MEDIATYPE_Video || !mt->Format()) return false;
    const BITMAPINFOHEADER* bih = nullptr;
    REFERENCE_TIME avg = 0;
    // The length test must precede the cast, since a shorter block would be read past its end. The
    // two header kinds hold bmiHeader at different offsets, hence the separate branches.
    if (*mt->FormatType() == FORMAT_VideoInfo && mt->FormatLength() >= sizeof(VIDEOINFOHEADER)) {
        auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt->Format());
        bih = &vih->bmiHeader;
        avg = vih->AvgTimePerFrame;
    } else if (*mt->FormatType() == FORMAT_VideoInfo2 && mt->FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
        auto* vih2 = reinterpret_cast<const VIDEOINFOHEADER2*>(mt->Format());
        bih = &vih2->bmiHeader;
        avg = vih2->AvgTimePerFrame;
    } else {
        return false;
    }
    PixelFormat f = formatOf(*mt->Subtype(), bih->biBitCount);
    LONG w = bih->biWidth, h = bih->biHeight;
    // The most negative LONG is refused because the negation on the next line would overflow.
    if (f == PixelFormat::Unknown || w < 1 || h == 0 || h == LONG(0x80000000)) return false;
    LONG ah = h < 0 ? -h : h;
    // The RGB32 output must fit the sizes the allocator can describe.
    if (LONGLONG(w) * ah * 4 > 0x7FFFFFFFLL) return false;
    // The sign of the height matters for RGB alone: RGB24 with height -480 gives 480 and topDown
    // true, with 480 it gives topDown false, and YUY2 gives topDown true for both.
    bool rgb = f == PixelFormat::RGB24 || f == PixelFormat::RGB32;
    *out = {f, int(w), int(ah), rgb ? h < 0 : true, avg};
    return true;
}

class ColorSpaceConverter : public CTransformFilter {
  public:
    explicit ColorSpaceConverter(LPUNKNOWN outer)
        : CTransformFilter(L"Color Space Converter", outer, CLSID_Colour) {}

    HRESULT CheckInputType(const CMediaType* mtIn) override {
        if (!mtIn) return E_POINTER;
        VideoFormat f;
        return parse(mtIn, &f) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override {
        if (!mtIn || !mtOut) return E_POINTER;
        VideoFormat in, out;
        if (!parse(mtIn, &in) || !parse(mtOut, &out)) return VFW_E_TYPE_NOT_ACCEPTED;
        // parse also accepts top-down RGB32 and VIDEOINFOHEADER2, which are fine as input. The
        // output is narrowed to what ToRgb32BottomUp writes and GetMediaType offers.
        if (out.format != PixelFormat::RGB32 || out.topDown || *mtOut->FormatType() != FORMAT_VideoInfo)
            return VFW_E_TYPE_NOT_ACCEPTED;
        // Nothing is scaled. The heights are compared without sign, so a top-down input of 480
        // rows matches a bottom-up output of 480.
        return out.width == in.width && out.height == in.height ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override {
        if (!pMediaType) return E_POINTER;
        if (iPosition < 0) return E_INVALIDARG;
        // This is a success code, so a caller listing types has to compare with S_OK to notice the
        // end.
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        VideoFormat in;
        if (!parse(&m_pInput->CurrentMediaType(), &in)) return E_UNEXPECTED;
        pMediaType->InitMediaType();
        auto* vih =
            reinterpret_cast<VIDEOINFOHEADER*>(pMediaType->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        // Rows of four-byte pixels need no padding: 640 x 480 gives 1,228,800 bytes.
        DWORD image = DWORD(in.width) * DWORD(in.height) * 4;
        vih->AvgTimePerFrame = in.avgTimePerFrame;
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = in.width;
        // in.height has lost its sign, so this positive value declares a bottom-up image even for
        // a top-down input.
        vih->bmiHeader.biHeight = in.height;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 32;
        vih->bmiHeader.biCompression = BI_RGB;
        vih->bmiHeader.biSizeImage = image;
        pMediaType->SetType(&MEDIATYPE_Video);
        pMediaType->SetSubtype(&MEDIASUBTYPE_RGB32);
        pMediaType->SetFormatType(&FORMAT_VideoInfo);
        pMediaType->SetSampleSize(image);
        pMediaType->SetTemporalCompression(FALSE);
        return S_OK;
    }

    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override {
        if (!m_pInput->IsConnected()) return E_UNEXPECTED;
        if (!pAllocator || !pProp) return E_POINTER;
        VideoFormat in;
        if (!parse(&m_pInput->CurrentMediaType(), &in)) return E_UNEXPECTED;
        // The caller's count and alignment are kept if they are at least 1, while the buffer size
        // is replaced by that of one output frame.
        ALLOCATOR_PROPERTIES want = *pProp, actual = {};
        want.cBuffers = want.cBuffers < 1 ? 1 : want.cBuffers;
        want.cbBuffer = LONG(in.width) * in.height * 4;
        if (want.cbAlign < 1) want.cbAlign = 1;
        HRESULT hr = pAllocator->SetProperties(&want, &actual);
        if (FAILED(hr)) return hr;
        // SetProperties can succeed and still grant less than was asked, so the actual values
        // decide.
        return actual.cBuffers < want.cBuffers || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }

    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override {
        if (!pIn || !pOut) return E_POINTER;
        VideoFormat in;
        if (!parse(&m_pInput->CurrentMediaType(), &in)) return E_UNEXPECTED;
        BYTE* src = nullptr;
        BYTE* dst = nullptr;
        if (FAILED(pIn->GetPointer(&src)) || FAILED(pOut->GetPointer(&dst)) || !src || !dst) return E_POINTER;
        // ToRgb32BottomUp gets bare pointers without lengths, so both buffers must be measured
        // before it runs. An I420 frame of 640 x 480 needs 460,800 bytes in and 1,228,800 out; a
        // longer input sample is accepted.
        size_t need = colorconv::FrameBytes(in.format, in.width, in.height);
        size_t image = size_t(in.width) * in.height * 4;
        if (size_t(pIn->GetActualDataLength()) < need || size_t(pOut->GetSize()) < image) {
            Platform_Log(2,
                         "Color Space Converter: a " + std::to_string(in.width) + "x" +
                             std::to_string(in.height) + " frame needs " + std::to_string(need) +
                             " bytes in and " + std::to_string(image) + " out; the samples hold " +
                             std::to_string(pIn->GetActualDataLength()) + " and " +
                             std::to_string(pOut->GetSize()),
                         "platform/dshow/filters/colorconverter.cpp", __LINE__);
            NotifyEvent(EC_ERRORABORT, VFW_E_BUFFER_UNDERFLOW, 0);
            return VFW_E_BUFFER_UNDERFLOW;
        }
        colorconv::ToRgb32BottomUp(in.format, src, in.width, in.height, in.topDown, dst);
        // The output buffer may be larger than the image, so the sample has to carry the number of
        // bytes that were written.
        return pOut->SetActualDataLength(LONG(image));
    }
};

// The initialiser of this constant runs for its side effects while the program's static objects
// are set up; the value itself is not read.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_Colour, &CreateColorSpaceConverter);
    Platform_RegisterDevice(CLSID_LegacyAmFilterCategory, L"Color Space Converter", CLSID_Colour,
                            MERIT_UNLIKELY);
    return true;
}();

} // namespace

HRESULT CreateColorSpaceConverter(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object may ask for nothing but IUnknown at creation, because it needs
    // the inner object's own, non-delegating one.
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* f = new (std::nothrow) ColorSpaceConverter(outer);
    if (!f) return E_OUTOFMEMORY;
    // The query takes the first reference. If it fails there is no reference whose release could
    // free the filter, so it is deleted directly.
    HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
    if (FAILED(hr)) delete f;
    return hr;
}
