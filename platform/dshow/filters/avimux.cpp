/*
 * Feeds the samples that arrive on several input pins to libavformat's AVI muxer, which writes
 * directly into the open file of the downstream file writer. OpenRun finds that file through the
 * output pin, creates a muxer stream for each connected input and writes the header. WriteSample
 * then turns media samples into timed packets, and FinishRun writes the trailer and flushes the
 * file before Close drops both. The muxer context and the file position are shared by the inputs,
 * so WriteSample holds the run lock throughout. The code here sends only the end of stream through
 * the output pin.
 */
#include "dshow/filters/avimux.h"

#include "dshow/filters/filterclass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "com/combase.h"
#include "dshow/filters/frametime.h"
#include "dshow/filters/libavsink.h"
#include "dshow/filters/positionedfile.h"
#include "dshow/formats.h"
#include "dshow/mediatype.h"
#include "dshow/uuids.h"
#include "mfc/cstring.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace {

// The muxer writes to the file itself, so these buffers only satisfy the allocator negotiation of
// the output connection; their size does not limit a chunk.
constexpr LONG kOutBufferBytes = 4096;
constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;

constexpr const char* kSource = "platform/dshow/filters/avimux.cpp";

// The file as libavformat writes it: straight into the file writer's open file, at the muxer's
// positions (it seeks back to complete the header and writes the index at the end).
struct FileOutput {
    std::shared_ptr<PositionedFile> file;
    // The muxer's write position, kept here because WriteAt takes an explicit offset. Write moves
    // it on only after success, and Seek can set it anywhere from 0 up.
    int64_t pos = 0;

    static int Write(void* opaque, uint8_t* buf, int size) {
        auto* f = static_cast<FileOutput*>(opaque);
        // libavformat sees only a general I/O error; the actual cause stays in the file object,
        // where WritePacket and FinishRun fetch it.
        if (!f->file->WriteAt(f->pos, buf, size_t(size))) return AVERROR(EIO);
        f->pos += size;
        return size;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* f = static_cast<FileOutput*>(opaque);
        // AVSEEK_FORCE is a flag that may be combined with whence, so it has to go before the
        // comparisons below.
        whence &= ~AVSEEK_FORCE;
        // A size query must leave the position where it is.
        if (whence == AVSEEK_SIZE) return f->file->Size();
        int64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->file->Size() : 0;
        if (base + offset < 0) return -1;
        f->pos = base + offset;
        return f->pos;
    }
};

// The open file of the writer that pin is connected to, or nullptr.
std::shared_ptr<PositionedFile> DownstreamFile(CBasePin* pin) {
    IPin* peer = pin->GetConnected();
    if (!peer) return nullptr;
    PIN_INFO info{};
    if (FAILED(peer->QueryPinInfo(&info)) || !info.pFilter) return nullptr;
    std::shared_ptr<PositionedFile> file;
    IPositionedFileSink* sink = nullptr;
    if (SUCCEEDED(info.pFilter->QueryInterface(IID_IPositionedFileSink, reinterpret_cast<void**>(&sink)))) {
        sink->GetOpenFile(&file);
        sink->Release();
    }
    // QueryPinInfo hands out the filter with a reference added, which is given back here whether
    // or not the filter has the file interface. The shared pointer keeps the file alive without
    // it.
    info.pFilter->Release();
    return file;
}

// The length of the MPEG-1 layer III frame whose header starts at p, 0 when p holds none.
size_t Mp3FrameBytes(const uint8_t* p, size_t avail) {
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    // The mask ignores the lowest bit of the second byte, which only tells whether a checksum
    // follows, so both 0xFA and 0xFB pass.
    if (avail < 4 || p[0] != 0xFF || (p[1] & 0xFE) != 0xFA) return 0;
    int kbps = kKbps[p[2] >> 4], rate = kRates[(p[2] >> 2) & 3];
    if (!kbps || !rate) return 0;
    // 1,152 samples at kbps * 1000 / 8 bytes per second make the factor 144, and the last term
    // adds the padding byte. At 128 kbit/s and 44,100 Hz this gives 417 bytes, or 418 with
    // padding.
    return size_t(144 * kbps * 1000 / rate + ((p[2] >> 1) & 1));
}

class AviMuxInput : public LibavSinkInput {
  public:
    using LibavSinkInput::LibavSinkInput;
    // For the current run, under the run lock.
    AVStream* stream = nullptr;
    int64_t nextPts = 0;          // video: for samples without times; audio: samples written so far
    std::vector<uint8_t> pending; // MP3 bytes short of a whole frame
};

class AviMuxOutput : public CBaseOutputPin {
  public:
    AviMuxOutput(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
        : CBaseOutputPin(L"AVI Out", filter, lock, phr, L"AVI Out") {}
    HRESULT CheckMediaType(const CMediaType* pmt) override {
        return *pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == MEDIASUBTYPE_Avi
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        pmt->InitMediaType();
        pmt->SetType(&MEDIATYPE_Stream);
        pmt->SetSubtype(&MEDIASUBTYPE_Avi);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* req) override {
        req->cBuffers = std::max<LONG>(req->cBuffers, 1);
        req->cbBuffer = std::max<LONG>(req->cbBuffer, kOutBufferBytes);
        return RequestBuffers(pAlloc, req);
    }
};

// The cast holds because AddNextInput, the one place here that adds inputs, creates them as
// AviMuxInput.
AviMuxInput& Input(LibavSinkInput& pin) {
    return static_cast<AviMuxInput&>(pin);
}

class AviMux : public LibavSink {
  public:
    AviMux(LPUNKNOWN outer, HRESULT* phr) : LibavSink(L"AVI Mux", outer, CLSID_AviDest, kSource, phr) {
        auto output = std::make_unique<AviMuxOutput>(this, FilterLock(), phr);
        // The plain pointer is taken before ownership moves to the base, since the unique_ptr is
        // empty afterwards.
        m_output = output.get();
        SetOutput(std::move(output));
        AddNextInput();
    }
    ~AviMux() override {
        // An open run has to be completed while this object is still an AviMux: once the base
        // destructor runs, virtual calls no longer reach the overrides here and m_ctx is gone.
        CompleteOpenRun();
        Close();
    }

  private:
    // Looks only at the format block, not at whether AVI has a tag for the codec. A pin can
    // therefore connect and still make OpenRun fail later, when AddStream finds no codec for it.
    HRESULT CheckInputType(const LibavSinkInput&, const CMediaType& mt) override {
        if (*mt.Type() == MEDIATYPE_Video && *mt.FormatType() == FORMAT_VideoInfo &&
            mt.FormatLength() >= sizeof(VIDEOINFOHEADER))
            return S_OK;
        if (*mt.Type() == MEDIATYPE_Audio && *mt.FormatType() == FORMAT_WaveFormatEx &&
            mt.FormatLength() >= sizeof(WAVEFORMATEX) &&
            reinterpret_cast<const WAVEFORMATEX*>(mt.Format())->nAvgBytesPerSec > 0)
            return S_OK;
        return VFW_E_TYPE_NOT_ACCEPTED;
    }

    // The next input appears when the last free one is connected.
    void InputConnected(LibavSinkInput&) override {
        if (Inputs().back()->IsConnected()) AddNextInput();
    }

    // Builds the muxer for one run. The order matters: the file must be known before the I/O
    // context can write, and the streams must all exist before the header is written. From the I/O
    // context on, each failure goes through Close, so that m_ctx stays set only after a successful
    // header.
    SinkStep OpenRun() override {
        Close();
        m_out.file = DownstreamFile(m_output);
        m_out.pos = 0;
        if (!m_out.file) // only a file writer takes the file
            return SinkFailed(VFW_E_NO_TRANSPORT, "the output leads to no File Writer", __LINE__);
        if (int err = avformat_alloc_output_context2(&m_ctx, nullptr, "avi", nullptr); err < 0)
            return AvFailed("no AVI muxer", err, __LINE__);
        const int ioBytes = 1 << 16;
        auto* ioBuffer = static_cast<unsigned char*>(av_malloc(ioBytes));
        // The context keeps the address of m_out for its callbacks, so m_out has to stay in place
        // and valid until Close frees the context.
        m_ctx->pb =
            avio_alloc_context(ioBuffer, ioBytes, 1, &m_out, nullptr, &FileOutput::Write, &FileOutput::Seek);
        if (!m_ctx->pb) {
            av_free(ioBuffer);
            Close();
            return SinkFailed(E_OUTOFMEMORY, "out of memory", __LINE__);
        }
        // The AVI muxer goes back to fill in sizes and counts only when the output is marked
        // seekable.
        m_ctx->pb->seekable = AVIO_SEEKABLE_NORMAL;
        for (auto& pin : Inputs()) {
            AviMuxInput& in = Input(*pin);
            // The per-run state is reset for unconnected pins too, so nothing carries over from an
            // earlier run. Free pins, such as the spare last one, then get no stream.
            in.nextPts = 0;
            in.pending.clear();
            in.stream = nullptr;
            if (!in.IsConnected()) continue;
            if (!AddStream(in)) {
                Close();
                return SinkFailed(VFW_E_TYPE_NOT_ACCEPTED,
                                  CStringW(in.Name()).ToUtf8() + " has a format that AVI has no tag for",
                                  __LINE__);
            }
        }
        if (int err = avformat_write_header(m_ctx, nullptr); err < 0) {
            Close();
            return AvFailed("the header cannot be written", err, __LINE__);
        }
        return {};
    }

    SinkStep WriteSample(LibavSinkInput& pin, IMediaSample* sample) override {
        CAutoLock lock(RunLock());
        AviMuxInput& in = Input(pin);
        // Without a muxer or a stream there is no open run for this pin, for example after Close
        // has cleared both.
        if (!m_ctx || !in.stream) return {VFW_E_WRONG_STATE};
        BYTE* data = nullptr;
        if (FAILED(sample->GetPointer(&data))) return {E_FAIL};
        LONG length = sample->GetActualDataLength();
        if (length <= 0) return {};
        AVStream* st = in.stream;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            REFERENCE_TIME start = 0, stop = 0;
            int64_t pts = in.nextPts;
            // The larger value wins, so timestamps rise strictly even when sample times repeat or
            // go back. With a time base of 1/30, a start of 333,333 units rounds to frame 1; if
            // nextPts is already 2, the packet gets 2. A GetTime result other than S_OK leaves the
            // running counter in charge.
            if (sample->GetTime(&start, &stop) == S_OK)
                pts = std::max(in.nextPts, av_rescale_q(start, {1, int(kUnitsPerSecond)}, st->time_base));
            in.nextPts = pts + 1;
            return WritePacket(st, data, size_t(length), pts, sample->IsSyncPoint() == S_OK);
        }
        if (st->codecpar->codec_id != AV_CODEC_ID_MP3) {
            // Block audio: its time is its position in the stream.
            int64_t pts = av_rescale_q(in.nextPts, {1, st->codecpar->sample_rate}, st->time_base);
            int align = std::max(1, st->codecpar->block_align);
            // PCM has no frame size, so a block counts as one sample: 4,096 bytes of 16-bit
            // stereo, in blocks of 4, move the count on by 1,024.
            in.nextPts += length / align * std::max(1, st->codecpar->frame_size);
            return WritePacket(st, data, size_t(length), pts, true);
        }
        // MP3: one frame to a chunk, each 1,152 samples long, as players expect in AVI.
        in.pending.insert(in.pending.end(), data, data + length);
        size_t pos = 0;
        // Sample boundaries need not match frame boundaries. With unpadded 417-byte frames, a
        // 1,000-byte sample yields two packets and leaves 166 bytes pending for the next call.
        // Four bytes are the least that Mp3FrameBytes needs to read a header.
        while (pos + 4 <= in.pending.size()) {
            size_t n = Mp3FrameBytes(in.pending.data() + pos, in.pending.size() - pos);
            if (!n) {
                ++pos; // not a frame header: resynchronise
                continue;
            }
            if (pos + n > in.pending.size()) break;
            int64_t pts = av_rescale_q(in.nextPts, {1, st->codecpar->sample_rate}, st->time_base);
            in.nextPts += 1152;
            SinkStep step = WritePacket(st, in.pending.data() + pos, n, pts, true);
            if (!step.Ok()) return step;
            pos += n;
        }
        // Removes what was written or skipped in one go; the start of an incomplete frame moves to
        // the front.
        in.pending.erase(in.pending.begin(), in.pending.begin() + std::ptrdiff_t(pos));
        return {};
    }

    // Copies the data into a packet of its own and writes it at once, without reordering between
    // streams, so chunks stand in the file in the order of the calls. The caller must hold the run
    // lock.
    SinkStep WritePacket(AVStream* st, const uint8_t* data, size_t length, int64_t pts, bool key) {
        AVPacket* pkt = av_packet_alloc();
        if (!pkt || av_new_packet(pkt, int(length)) < 0) {
            av_packet_free(&pkt);
            return SinkFailed(E_OUTOFMEMORY, "out of memory", __LINE__);
        }
        std::memcpy(pkt->data, data, length);
        pkt->stream_index = st->index;
        pkt->pts = pkt->dts = pts;
        if (key) pkt->flags |= AV_PKT_FLAG_KEY;
        int err = av_write_frame(m_ctx, pkt);
        // av_write_frame leaves the packet with its caller, so it is freed on success and on
        // failure alike.
        av_packet_free(&pkt);
        if (err < 0 && m_out.file->Failed()) return {m_out.file->Error()}; // the file's own cause, logged
        if (err < 0) return AvFailed("a packet cannot be written", err, __LINE__);
        return {};
    }

    // Then the end of stream goes on to the file writer, which completes the graph's run.
    HRESULT AnnounceEnd() override { return m_output->DeliverEndOfStream(); }

    // The index and the header's counts are written, and the file handed to the system.
    SinkStep FinishRun() override {
        // A null context means that no header was written or that the run is already finished, so
        // a repeated call does nothing.
        if (!m_ctx) return {};
        int err = av_write_trailer(m_ctx);
        // The flush follows the trailer, so that it covers the index too. Its error is read before
        // Close, which lets go of the file.
        const bool flushed = m_out.file->Flush();
        const HRESULT fileError = m_out.file->Error();
        Close();
        if (!flushed) return {fileError}; // the file's own cause, logged
        if (err < 0) return AvFailed("the index cannot be written", err, __LINE__);
        return {};
    }

    void AddNextInput() {
        wchar_t name[16];
        // The number is the count of existing inputs plus one, so the first pin is "Input 01".
        swprintf(name, 16, L"Input %02d", int(Inputs().size()) + 1);
        AddInput(std::make_unique<AviMuxInput>(this, name));
    }

    // Describes the pin's media type to the muxer. On false the new stream stays in m_ctx, and the
    // caller discards the whole context.
    bool AddStream(AviMuxInput& in) {
        const CMediaType& mt = in.CurrentMediaType();
        AVStream* st = avformat_new_stream(m_ctx, nullptr);
        if (!st) return false;
        AVCodecParameters* par = st->codecpar;
        if (*mt.FormatType() == FORMAT_VideoInfo && mt.FormatLength() >= sizeof(VIDEOINFOHEADER)) {
            auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
            // The RIFF tables map the FourCC, or below the wave format tag, to a codec id. An
            // unlisted tag gives AV_CODEC_ID_NONE, which is refused at the end.
            const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
            par->codec_type = AVMEDIA_TYPE_VIDEO;
            par->codec_id = av_codec_get_id(tags, vih->bmiHeader.biCompression);
            par->width = vih->bmiHeader.biWidth;
            par->height = std::abs(vih->bmiHeader.biHeight);
            const FrameTimeBase tb = FrameTimeBaseOf(vih->AvgTimePerFrame, INT32_MAX); // 30 fps as 1/30
            st->time_base = {tb.num, tb.den};
        } else if (*mt.FormatType() == FORMAT_WaveFormatEx && mt.FormatLength() >= sizeof(WAVEFORMATEX)) {
            auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt.Format());
            const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
            par->codec_type = AVMEDIA_TYPE_AUDIO;
            par->codec_id = av_codec_get_id(tags, wfx->wFormatTag);
            par->sample_rate = int(wfx->nSamplesPerSec);
            av_channel_layout_default(&par->ch_layout, wfx->nChannels);
            par->bit_rate = int64_t(wfx->nAvgBytesPerSec) * 8;
            par->block_align = wfx->nBlockAlign;
            par->bits_per_coded_sample = wfx->wBitsPerSample;
            // A zero sample rate would become the denominator of the time base below.
            if (wfx->nAvgBytesPerSec == 0 || wfx->nSamplesPerSec == 0) return false;
            if (par->codec_id == AV_CODEC_ID_MP3) {
                par->frame_size = 1152;
                par->block_align = 0; // a frame to a chunk, counted in frames
            }
            st->time_base = {1, int(wfx->nSamplesPerSec)};
        } else {
            return false;
        }
        if (par->codec_id == AV_CODEC_ID_NONE) return false;
        in.stream = st;
        return true;
    }

    // Can be called at any time, also twice or with a half-built context.
    void Close() {
        if (m_ctx) {
            if (m_ctx->pb) {
                // Neither avio_context_free nor avformat_free_context releases the I/O buffer. It
                // is freed through the context because libavformat may have replaced the one
                // allocated in OpenRun.
                av_freep(&m_ctx->pb->buffer);
                avio_context_free(&m_ctx->pb);
            }
            avformat_free_context(m_ctx);
            m_ctx = nullptr;
        }
        // The streams belonged to the freed context; WriteSample takes the null pointer as a sign
        // to refuse samples.
        for (auto& pin : Inputs())
            Input(*pin).stream = nullptr;
        m_out = {}; // the file closes when the writer has let go too
    }

    AviMuxOutput* m_output = nullptr; // owned by the base
    // The run's muxer and file, under the run lock.
    AVFormatContext* m_ctx = nullptr;
    FileOutput m_out;
};

// The initialiser runs when the module's static objects are set up, which registers the class
// creator without a call from elsewhere.
[[maybe_unused]] const bool s_registered = [] {
    CoRegisterClass(CLSID_AviDest, &CreateAviMux);
    return true;
}();

} // namespace

HRESULT CreateAviMux(LPUNKNOWN outer, REFIID riid, void** ppv) {
    return CreateFilterClass<AviMux>(outer, riid, ppv);
}
