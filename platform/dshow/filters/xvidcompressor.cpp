/*
 * Codes RGB32 or I420 pictures to MPEG-4 Part 2 through libavcodec, one picture per sample. Once
 * the types are agreed, StartStreaming allocates and opens the encoder with a frame and a packet
 * that are reused for the whole run. Transform brings each input picture into the planar frame,
 * sends it and copies the resulting packet into the output sample. StopStreaming frees everything,
 * and Transform refuses to work while there is no encoder context.
 */
#include "dshow/filters/xvidcompressor.h"

#include "dshow/filters/filterclass.h"

#include <cstring>
#include <new>
#include <vector>

#include "com/devenum.h"
#include "dshow/filters/averror.h"
#include "dshow/filters/frametime.h"
#include "dshow/filters/rgb32toi420.h"
#include "dshow/formats.h"
#include "dshow/transform.h"
#include "velisk/platform_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// {6F3A1E52-2C1B-4F7A-9D41-5B0E7C3A9D01}: the stand-in's own class.
DEFINE_GUID(CLSID_OrvantisXvidCompressor, 0x6F3A1E52, 0x2C1B, 0x4F7A, 0x9D, 0x41, 0x5B, 0x0E, 0x7C, 0x3A,
            0x9D, 0x01);

constexpr DWORD kXvid = 0x44495658; // 'XVID'
// MPEG-4 Part 2 counts time in ticks of 1 / den seconds, den at most 16 bits.
constexpr int kMaxTimeBaseTerm = 65535;
constexpr const char* kSource = "platform/dshow/filters/xvidcompressor.cpp";

// The caller passes its own __LINE__, so the log entry points at the step that failed and not at
// this helper.
void LogError(const std::string& text, int line) {
    Platform_Log(2, "XviD MPEG-4 Codec: " + text, kSource, line);
}

// The result points into mt's format block and lives no longer than that. Other format types, or a
// block too short for a VIDEOINFOHEADER, give nullptr.
const VIDEOINFOHEADER* VideoInfo(const CMediaType* mt) {
    if (*mt->Type() != MEDIATYPE_Video || *mt->FormatType() != FORMAT_VideoInfo ||
        mt->FormatLength() < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt->Format());
}

class XvidCompressor : public CTransformFilter {
  public:
    XvidCompressor(LPUNKNOWN outer, HRESULT*)
        : CTransformFilter(L"XviD MPEG-4 Codec", outer, CLSID_OrvantisXvidCompressor) {}
    ~XvidCompressor() override { Close(); }

    // RGB32 is taken only with a positive height, meaning bottom row first, because the conversion
    // reads the rows in that order. For I420 the sign of the height is dropped. The limit of 8,192
    // also keeps the size sums in this class within 32 bits: 8,192 * 8,192 * 3 + 65,536 =
    // 201,392,128.
    HRESULT CheckInputType(const CMediaType* mtIn) override {
        const VIDEOINFOHEADER* vih = VideoInfo(mtIn);
        if (!vih) return VFW_E_TYPE_NOT_ACCEPTED;
        bool rgb = *mtIn->Subtype() == MEDIASUBTYPE_RGB32 && vih->bmiHeader.biHeight > 0;
        bool i420 = *mtIn->Subtype() == MEDIASUBTYPE_I420 || *mtIn->Subtype() == MEDIASUBTYPE_IYUV;
        int w = vih->bmiHeader.biWidth,
            h = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
        // MPEG-4 codes whole chroma samples: even sizes only.
        if (!(rgb || i420) || w < 2 || h < 2 || w % 2 || h % 2 || w > 8192 || h > 8192)
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override {
        HRESULT hr = CheckInputType(mtIn);
        if (FAILED(hr)) return hr;
        const VIDEOINFOHEADER* out = VideoInfo(mtOut);
        if (!out || *mtOut->Subtype() != FOURCCMap(kXvid)) return VFW_E_TYPE_NOT_ACCEPTED;
        const VIDEOINFOHEADER* in = VideoInfo(mtIn);
        return out->bmiHeader.biWidth == in->bmiHeader.biWidth ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Offers one type, derived from the connected input: same width and frame time, and the height
    // without its sign.
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        const VIDEOINFOHEADER* in = VideoInfo(&m_pInput->CurrentMediaType());
        if (!in) return E_UNEXPECTED;
        pmt->InitMediaType();
        pmt->SetType(&MEDIATYPE_Video);
        FOURCCMap subtype(kXvid);
        pmt->SetSubtype(&subtype);
        pmt->SetFormatType(&FORMAT_VideoInfo);
        pmt->SetTemporalCompression(TRUE);
        pmt->SetVariableSize();
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        std::memset(vih, 0, sizeof(*vih));
        vih->AvgTimePerFrame = in->AvgTimePerFrame;
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = in->bmiHeader.biWidth;
        vih->bmiHeader.biHeight =
            in->bmiHeader.biHeight < 0 ? -in->bmiHeader.biHeight : in->bmiHeader.biHeight;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 24;
        vih->bmiHeader.biCompression = kXvid;
        // The size of the picture at the 24 bits stated above, 921,600 bytes for 640x480; the
        // coded samples vary in size.
        vih->bmiHeader.biSizeImage = DWORD(vih->bmiHeader.biWidth * vih->bmiHeader.biHeight * 3);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* req) override {
        const VIDEOINFOHEADER* in = VideoInfo(&m_pInput->CurrentMediaType());
        if (!in) return E_UNEXPECTED;
        LONG h = in->bmiHeader.biHeight < 0 ? -in->bmiHeader.biHeight : in->bmiHeader.biHeight;
        req->cBuffers = req->cBuffers > 0 ? req->cBuffers : 2;
        // For 640x480 this is 987,136 bytes, more than twice the 460,800 of the raw I420 picture.
        // Transform fails on a packet that doesn't fit its sample.
        req->cbBuffer = in->bmiHeader.biWidth * h * 3 + 65536; // above any coded picture
        return RequestBuffers(pAlloc, req);
    }

    // Sets up the encoder in the order libavcodec needs: allocate, fill in the context, open, then
    // give the frame its buffer. A step that fails leaves what was already allocated to the next
    // Close, which the destructor calls at the latest.
    HRESULT StartStreaming() override {
        Close();
        const CMediaType& mt = m_pInput->CurrentMediaType();
        const VIDEOINFOHEADER* in = VideoInfo(&mt);
        // Remembered for the run, because Transform chooses by it the expected input size and
        // whether to convert.
        m_rgb = *mt.Subtype() == MEDIASUBTYPE_RGB32;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec) {
            LogError("libavcodec has no MPEG-4 encoder", __LINE__);
            return E_FAIL;
        }
        m_ctx = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_ctx || !m_frame || !m_packet) {
            LogError("out of memory", __LINE__);
            return E_OUTOFMEMORY;
        }
        m_ctx->width = in->bmiHeader.biWidth;
        m_ctx->height = in->bmiHeader.biHeight < 0 ? -in->bmiHeader.biHeight : in->bmiHeader.biHeight;
        m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        // The frame rate as the encoder can count it: 333,333 units are 1/30 s, 333,667 1001/30000 s.
        const FrameTimeBase tb = FrameTimeBaseOf(in->AvgTimePerFrame, kMaxTimeBaseTerm);
        // One tick is one frame time, so Transform can number the pictures 0, 1, 2 as their times.
        // The frame rate is the reciprocal: 1/30 s goes with 30/1.
        m_ctx->time_base = {tb.num, tb.den};
        m_ctx->framerate = {tb.den, tb.num};
        if (!tb.exact)
            Platform_Log(0,
                         "XviD MPEG-4 Codec: a frame time of " + std::to_string(in->AvgTimePerFrame) +
                             " units is coded as " + std::to_string(tb.num) + "/" + std::to_string(tb.den) +
                             " s",
                         kSource, __LINE__);
        // Key pictures are at most 12 pictures apart, which bounds how far a player has to decode
        // after a seek.
        m_ctx->gop_size = 12;
        // B pictures would make the encoder hold pictures back, and this class doesn't drain it at
        // the end of the stream, so the last ones would not come out.
        m_ctx->max_b_frames = 0; // one picture out for each picture in
        // Fixes the quantizer at 4 instead of aiming at a bit rate: quality stays even, and the
        // size of a picture follows its content. global_quality counts in lambda units, hence the
        // factor.
        m_ctx->flags |= AV_CODEC_FLAG_QSCALE;
        m_ctx->global_quality = FF_QP2LAMBDA * 4;
        // Marks the stream with the same code that GetMediaType gives as subtype and compression.
        m_ctx->codec_tag = kXvid;
        if (int err = avcodec_open2(m_ctx, codec, nullptr); err < 0) {
            LogError("the MPEG-4 encoder refuses " + std::to_string(m_ctx->width) + "x" +
                         std::to_string(m_ctx->height) + " at a frame time of " + std::to_string(tb.num) +
                         "/" + std::to_string(tb.den) + " s: " + AvErrorText(err),
                     __LINE__);
            return E_FAIL;
        }
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = m_ctx->width;
        m_frame->height = m_ctx->height;
        // Format, width and height must be set before this call, which sizes the planes from them.
        // Alignment 0 lets libav choose, so a row in memory may be longer than the picture is
        // wide.
        if (int err = av_frame_get_buffer(m_frame, 0); err < 0) {
            LogError("no picture buffer: " + AvErrorText(err), __LINE__);
            return E_OUTOFMEMORY;
        }
        m_pts = 0;
        return S_OK;
    }
    HRESULT StopStreaming() override {
        Close();
        return S_OK;
    }

    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override {
        if (!m_ctx) return E_UNEXPECTED;
        BYTE* src = nullptr;
        BYTE* dst = nullptr;
        pIn->GetPointer(&src);
        pOut->GetPointer(&dst);
        const int w = m_ctx->width, h = m_ctx->height;
        // Four bytes per pixel for RGB32, one and a half for I420: 1,228,800 or 460,800 bytes for
        // 640x480. A shorter sample is refused, since the copies below would read past its end;
        // extra bytes at the end are ignored.
        const size_t need = m_rgb ? size_t(w) * h * 4 : size_t(w) * h * 3 / 2;
        if (size_t(pIn->GetActualDataLength()) < need) {
            LogError("a frame of " + std::to_string(pIn->GetActualDataLength()) +
                         " bytes is shorter than the " + std::to_string(need) + " bytes of a " +
                         std::to_string(w) + "x" + std::to_string(h) + " picture",
                     __LINE__);
            return E_INVALIDARG;
        }
        // The encoder may still hold a reference to the buffers of the picture before. In that
        // case this call gives the frame new ones, so that writing here can't change a picture in
        // use.
        if (int err = av_frame_make_writable(m_frame); err < 0) {
            LogError("no picture buffer: " + AvErrorText(err), __LINE__);
            return E_OUTOFMEMORY;
        }
        if (m_rgb) {
            // The frame's planes are written with their own strides through a packed copy.
            m_planes.resize(size_t(w) * h * 3 / 2);
            uint8_t* y = m_planes.data();
            colorconv::Rgb32BottomUpToI420(src, w, h, y, y + size_t(w) * h, y + size_t(w) * h * 5 / 4);
            src = m_planes.data();
        }
        // Both inputs are packed I420 by now, the sample itself or the converted copy: Y, then U
        // at w * h, then V at w * h * 5 / 4. For 640x480 these are offsets 0, 307,200 and 384,000.
        const uint8_t* planes[3] = {src, src + size_t(w) * h, src + size_t(w) * h * 5 / 4};
        // Copied row by row because linesize can exceed the row's width; one copy per plane would
        // shift each row against the one above. The chroma planes have half the width and half the
        // height.
        for (int p = 0; p < 3; ++p) {
            int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
            for (int row = 0; row < ph; ++row)
                std::memcpy(m_frame->data[p] + size_t(row) * m_frame->linesize[p],
                            planes[p] + size_t(row) * pw, pw);
        }
        // The time is a count of pictures since the start of the run; the input sample's own time
        // stamps are not read here.
        m_frame->pts = m_pts++;
        if (int err = avcodec_send_frame(m_ctx, m_frame); err < 0) {
            LogError("the encoder takes no picture: " + AvErrorText(err), __LINE__);
            return E_FAIL;
        }
        int err = avcodec_receive_packet(m_ctx, m_packet);
        // The encoder wants more input before it gives a packet: no error, just no output for this
        // sample.
        if (err == AVERROR(EAGAIN)) return S_FALSE;
        if (err < 0) {
            LogError("the encoder gives no picture: " + AvErrorText(err), __LINE__);
            return E_FAIL;
        }
        HRESULT hr = S_OK;
        // The failure is kept in hr instead of being returned at once, so that the packet is
        // released on this path too.
        if (m_packet->size > pOut->GetSize()) {
            LogError("a coded picture of " + std::to_string(m_packet->size) + " bytes exceeds the " +
                         std::to_string(pOut->GetSize()) + " bytes of its sample",
                     __LINE__);
            hr = E_FAIL;
        } else {
            std::memcpy(dst, m_packet->data, size_t(m_packet->size));
            pOut->SetActualDataLength(m_packet->size);
            // Only key pictures are sync points, as the others can't be decoded without the
            // pictures before them.
            pOut->SetSyncPoint((m_packet->flags & AV_PKT_FLAG_KEY) ? TRUE : FALSE);
        }
        av_packet_unref(m_packet);
        return hr;
    }

  private:
    // The libav free functions accept null and reset the pointer, so this works after a start that
    // failed halfway and when called twice.
    void Close() {
        avcodec_free_context(&m_ctx);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
    }
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    bool m_rgb = false;
    int64_t m_pts = 0;
    // Holds the converted picture when the input is RGB32; its capacity is kept between pictures.
    std::vector<uint8_t> m_planes;
};

// Runs during static initialization, so the compressor can be created by its CLSID and found in
// the video compressor category without any call from elsewhere.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_OrvantisXvidCompressor, &CreateXvidCompressor);
    Platform_RegisterDevice(CLSID_VideoCompressorCategory, L"XviD MPEG-4 Codec", CLSID_OrvantisXvidCompressor,
                            MERIT_DO_NOT_USE);
    return true;
}();

} // namespace

HRESULT CreateXvidCompressor(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<XvidCompressor>(outer, riid, ppv);
}
