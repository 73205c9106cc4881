/*
 * Encodes pictures to WMV and PCM sound to WMA with libavcodec and writes them into one ASF file
 * through libavformat. Streams are declared first with AddVideo and AddAudio; Open then builds an
 * encoder and a converter for each and writes the header. WriteVideo and WriteAudio convert and
 * encode their input, and WritePackets passes the results to the shared muxer. Finish drains the
 * encoders and writes the trailer. Times at the interface are in 100-ns units. The first failure's
 * text is kept, and further writes are refused until the next Open; the declared streams remain
 * for it.
 */
#include "dshow/filters/asfencoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dshow/filters/averror.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
// 400000 units, which is 25 pictures a second.
constexpr int64_t kDefaultFrameDuration = kUnitsPerSecond / 25;
constexpr int64_t kDefaultKeyFrameSpacing = 8 * kUnitsPerSecond;

// avcodec_free_context takes the address of a pointer in order to clear it; here it clears only
// the local copy.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

// Turns a picture's duration into a rate: 400000 units give 25/1. Zero or a negative duration
// falls back to the default, which also keeps the division valid.
AVRational FrameRateOf(int64_t frameDuration) {
    if (frameDuration <= 0) frameDuration = kDefaultFrameDuration;
    return av_d2q(double(kUnitsPerSecond) / double(frameDuration), 65535);
}

// Why an encoder could not be opened: the check's finding, and libav's error when it refused.
struct EncoderRefusal {
    // Stays Ok unless an opening function fails, so the checks can return it as their result.
    AsfStreamCheck check = AsfStreamCheck::Ok;
    int err = 0;
};

// The text of a refusal for the log.
std::string RefusalText(const char* codec, const EncoderRefusal& r) {
    switch (r.check) {
    case AsfStreamCheck::EncoderMissing:
        return std::string("no ") + codec + " encoder is installed";
    case AsfStreamCheck::OutOfMemory:
        return "out of memory";
    default:
        return std::string("the ") + codec + " encoder refuses the settings: " + AvErrorText(r.err);
    }
}

// An encoder context with the settings, opened; null with the refusal when it cannot be.
CodecContext OpenVideoEncoder(const AsfVideoSettings& v, int globalHeader, EncoderRefusal* why) {
    const AVCodec* codec = avcodec_find_encoder(v.wmv1 ? AV_CODEC_ID_WMV1 : AV_CODEC_ID_WMV2);
    if (!codec) {
        why->check = AsfStreamCheck::EncoderMissing;
        return nullptr;
    }
    CodecContext c(avcodec_alloc_context3(codec));
    if (!c) {
        why->check = AsfStreamCheck::OutOfMemory;
        return nullptr;
    }
    const AVRational rate = FrameRateOf(v.frameDuration);
    c->width = v.width;
    c->height = v.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->framerate = rate;
    // One unit is one picture, so time stamps given to this encoder are picture numbers.
    c->time_base = av_inv_q(rate);
    c->bit_rate = v.bitRate;
    // A window outside 1 to 60000 ms is replaced by 5000 ms. The buffer is counted in bits:
    // 1000000 bits a second over 5000 ms gives 5000000. The product is formed in 64 bits and then
    // limited to what the int field holds.
    const int64_t window = v.bufferWindowMs > 0 && v.bufferWindowMs <= 60000 ? v.bufferWindowMs : 5000;
    c->rc_buffer_size = int(std::min<int64_t>(INT32_MAX, int64_t(v.bitRate) * window / 1000));
    c->rc_max_rate = int64_t(v.bitRate) * 2;
    const int64_t spacing = v.keyFrameSpacing > 0 ? v.keyFrameSpacing : kDefaultKeyFrameSpacing;
    // Converts the spacing from time to pictures: 8 seconds at 25 a second gives 200. At least 1,
    // so a spacing shorter than one picture makes each picture a key frame.
    c->gop_size =
        int(std::clamp<int64_t>(int64_t(av_q2d(rate) * double(spacing) / kUnitsPerSecond), 1, 100000));
    // Without B frames, pictures are coded in the order they are shown.
    c->max_b_frames = 0;
    c->flags |= globalHeader;
    int err = avcodec_open2(c.get(), codec, nullptr);
    if (err < 0) {
        *why = {AsfStreamCheck::SettingsRefused, err};
        return nullptr;
    }
    return c;
}

CodecContext OpenAudioEncoder(const AsfAudioSettings& a, int globalHeader, EncoderRefusal* why) {
    const AVCodec* codec = avcodec_find_encoder(a.wmav1 ? AV_CODEC_ID_WMAV1 : AV_CODEC_ID_WMAV2);
    if (!codec) {
        why->check = AsfStreamCheck::EncoderMissing;
        return nullptr;
    }
    CodecContext c(avcodec_alloc_context3(codec));
    if (!c) {
        why->check = AsfStreamCheck::OutOfMemory;
        return nullptr;
    }
    c->sample_rate = a.sampleRate;
    av_channel_layout_default(&c->ch_layout, a.channels);
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->bit_rate = a.bitRate;
    // The denominator is kept at 1 or more even for a bad sample rate, which is refused two lines
    // below without asking libav.
    c->time_base = {1, std::max(1, a.sampleRate)};
    c->flags |= globalHeader;
    int err = a.sampleRate > 0 && a.channels > 0 ? avcodec_open2(c.get(), codec, nullptr) : AVERROR(EINVAL);
    if (err < 0) {
        *why = {AsfStreamCheck::SettingsRefused, err};
        return nullptr;
    }
    return c;
}

// These are interleaved formats with a single plane, which is why WriteAudio passes one input
// pointer. Any other depth gives NONE, and Open then fails.
AVSampleFormat SampleFormatOf(int bits) {
    switch (bits) {
    case 8:
        return AV_SAMPLE_FMT_U8;
    case 16:
        return AV_SAMPLE_FMT_S16;
    case 24: // widened to 32 bits before conversion
    case 32:
        return AV_SAMPLE_FMT_S32;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

} // namespace

// One declared stream. The settings and input formats last as long as the encoder object; the
// members from codec to fifo belong to one file, made by Open and freed by Release.
struct AsfFileEncoder::Stream {
    bool video = false;
    AsfVideoSettings videoSettings;
    AsfAudioSettings audioSettings;
    PictureFormat picture;
    PcmFormat pcm;

    CodecContext codec;
    // Owned by the muxer's context, so Release only clears it.
    AVStream* st = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::vector<uint8_t> wide; // 24-bit PCM widened to 32

    int64_t lastPts = -1; // video: the last picture's time in the codec's units
    bool placed = false;  // audio: the first data has fixed the stream's start
    int64_t base = 0;     // audio: the stream's start, 100-ns units
    int64_t inFrames = 0; // audio: input frames taken so far
    // Counts on from the stream's start by whole encoder frames.
    int64_t nextPts = 0;  // audio: the next encoder frame's time in samples
    // The end of the input taken so far, as Reached reports it.
    int64_t reached = 0;  // 100-ns units

    ~Stream() { Release(); }
    // Everything of one file's coding.
    void Release() {
        // May run more than once, from Open, Finish and the destructor, so each pointer is null
        // afterwards. The calls that take an address clear it themselves; sws and fifo are cleared
        // by hand.
        codec.reset();
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(sws);
        sws = nullptr;
        swr_free(&swr);
        if (fifo) av_audio_fifo_free(fifo);
        fifo = nullptr;
        st = nullptr;
    }
};

// The muxer's context and its open file. The destructor writes no trailer; it only closes and
// frees, which is what a failed Open needs.
struct AsfFileEncoder::Output {
    AVFormatContext* ctx = nullptr;
    bool headerWritten = false;
    ~Output() {
        if (!ctx) return;
        // The file comes first, since its handle is a member of the context freed next.
        if (ctx->pb) avio_closep(&ctx->pb);
        avformat_free_context(ctx);
    }
};

AsfFileEncoder::AsfFileEncoder() = default;

// A failure while finishing here goes unreported; a caller that wants the result calls Finish
// itself.
AsfFileEncoder::~AsfFileEncoder() {
    if (IsOpen()) Finish();
}

// Opens a real encoder with the settings and drops it at once, so the answer is that of the
// installed libav. No muxer is involved, hence no global header flag.
AsfStreamCheck AsfFileEncoder::CheckVideo(const AsfVideoSettings& video) {
    EncoderRefusal why;
    OpenVideoEncoder(video, 0, &why);
    return why.check;
}

AsfStreamCheck AsfFileEncoder::CheckAudio(const AsfAudioSettings& audio) {
    EncoderRefusal why;
    OpenAudioEncoder(audio, 0, &why);
    return why.check;
}

// Keeps the first cause, since later errors are often only its consequences. Returns false so that
// callers can fail in a single return statement.
bool AsfFileEncoder::Fail(const std::string& cause) {
    if (m_error.empty()) m_error = cause;
    m_failed = true;
    return false;
}

bool AsfFileEncoder::AvFail(const std::string& what, int err) {
    return Fail(what + ": " + AvErrorText(err));
}

// The returned index is the stream number for WriteVideo and Reached. Streams are declared before
// Open, which builds their encoders.
int AsfFileEncoder::AddVideo(const AsfVideoSettings& video, const PictureFormat& input) {
    auto s = std::make_unique<Stream>();
    s->video = true;
    s->videoSettings = video;
    s->picture = input;
    m_streams.push_back(std::move(s));
    return int(m_streams.size()) - 1;
}

int AsfFileEncoder::AddAudio(const AsfAudioSettings& audio, const PcmFormat& input) {
    auto s = std::make_unique<Stream>();
    s->audioSettings = audio;
    s->pcm = input;
    m_streams.push_back(std::move(s));
    return int(m_streams.size()) - 1;
}

// m_out already exists while Open is at work; only a written header makes the file open.
bool AsfFileEncoder::IsOpen() const {
    return m_out && m_out->headerWritten;
}

// Each failure resets m_out, so IsOpen is false after it. The streams' partly built coders stay
// until Release is next called on them.
bool AsfFileEncoder::Open(const std::string& path) {
    m_out = std::make_unique<Output>();
    m_failed = false;
    m_openErrno = 0;
    m_error.clear();
    if (int err = avformat_alloc_output_context2(&m_out->ctx, nullptr, "asf", path.c_str());
        err < 0 || !m_out->ctx) {
        m_out.reset();
        return AvFail("no ASF muxer", err < 0 ? err : AVERROR_MUXER_NOT_FOUND);
    }
    // Such a container keeps the codec's setup data in its header instead of in the packets, and
    // an encoder must know this before it is opened.
    const int globalHeader =
        (m_out->ctx->oformat->flags & AVFMT_GLOBALHEADER) ? AV_CODEC_FLAG_GLOBAL_HEADER : 0;
    for (auto& sp : m_streams) {
        Stream& s = *sp;
        // Frees what an earlier file or a failed Open left, before new coders are made.
        s.Release();
        s.lastPts = -1;
        s.placed = false;
        s.inFrames = s.nextPts = s.reached = 0;
        EncoderRefusal refusal;
        s.codec = s.video ? OpenVideoEncoder(s.videoSettings, globalHeader, &refusal)
                          : OpenAudioEncoder(s.audioSettings, globalHeader, &refusal);
        if (!s.codec) {
            m_out.reset();
            const bool wmv1 = s.videoSettings.wmv1, wmav1 = s.audioSettings.wmav1;
            return Fail(
                RefusalText(s.video ? (wmv1 ? "wmv1" : "wmv2") : (wmav1 ? "wmav1" : "wmav2"), refusal));
        }
        AVCodecContext* c = s.codec.get();
        s.frame = av_frame_alloc();
        s.packet = av_packet_alloc();
        if (!s.frame || !s.packet) {
            m_out.reset();
            return Fail("out of memory");
        }
        if (s.video) {
            // Indexed by the layout's value, so the entries must follow the enum's order. I420 and
            // YV12 share a format because WriteVideo puts their chroma planes in order.
            static const AVPixelFormat kFormats[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P,
                                                     AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUYV422};
            // Format and size must be set before av_frame_get_buffer, which computes the planes
            // from them. This one frame serves all pictures of the stream.
            s.frame->format = c->pix_fmt;
            s.frame->width = c->width;
            s.frame->height = c->height;
            s.sws = sws_getContext(s.picture.width, s.picture.height, kFormats[int(s.picture.layout)],
                                   c->width, c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (av_frame_get_buffer(s.frame, 0) < 0 || !s.sws) {
                m_out.reset();
                return Fail("the picture converter cannot be set up");
            }
        } else {
            AVChannelLayout in{};
            av_channel_layout_default(&in, s.pcm.channels);
            const AVSampleFormat inFormat = SampleFormatOf(s.pcm.bitsPerSample);
            int err = swr_alloc_set_opts2(&s.swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in, inFormat,
                                          s.pcm.sampleRate, 0, nullptr);
            av_channel_layout_uninit(&in);
            // Starts with room for two encoder frames and grows when more is written. frame_size
            // can be 0 for an encoder that takes any length, hence the minimum of 1.
            s.fifo =
                av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, std::max(1, c->frame_size) * 2);
            if (err < 0 || inFormat == AV_SAMPLE_FMT_NONE || swr_init(s.swr) < 0 || !s.fifo) {
                m_out.reset();
                return Fail("the sound converter cannot be set up");
            }
        }
        s.st = avformat_new_stream(m_out->ctx, nullptr);
        if (!s.st || avcodec_parameters_from_context(s.st->codecpar, c) < 0) {
            m_out.reset();
            return Fail("out of memory");
        }
        // Only a wish: avformat_write_header may choose another time base, so WritePackets reads
        // the stream's value afterwards.
        s.st->time_base = c->time_base;
    }
    // The file is created only now, so settings refused above leave an existing file of that name
    // untouched.
    int err = avio_open(&m_out->ctx->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (err < 0) {
        // Kept as a plain positive errno value; it stays 0 when Open fails for another reason.
        m_openErrno = AVUNERROR(err);
        m_out.reset();
        return AvFail("cannot create " + path, err);
    }
    if (err = avformat_write_header(m_out->ctx, nullptr); err < 0) {
        // Closes the file before it is deleted.
        m_out.reset();
        std::remove(path.c_str()); // nothing of it is usable
        return AvFail("cannot write the ASF header of " + path, err);
    }
    m_out->headerWritten = true;
    return true;
}

// Takes packets until the encoder has none. EAGAIN means it wants more input and EOF that a
// flushed encoder is empty; both are normal ends. One input may yield no packet or several.
bool AsfFileEncoder::WritePackets(Stream& s) {
    for (;;) {
        int err = avcodec_receive_packet(s.codec.get(), s.packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) return AvFail(std::string("the ") + s.codec->codec->name + " encoder fails", err);
        // From the encoder's units to the muxer's: picture 50 at 1/25 s becomes 2000 if the stream
        // counts milliseconds.
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.st->time_base);
        s.packet->stream_index = s.st->index;
        err = av_interleaved_write_frame(m_out->ctx, s.packet); // takes the packet's data
        if (err < 0) return AvFail("a packet cannot be written", err);
    }
}

bool AsfFileEncoder::WriteVideo(int stream, const uint8_t* data, size_t bytes, int64_t start) {
    if (!IsOpen() || m_failed || stream < 0 || stream >= int(m_streams.size()) || !m_streams[stream]->video)
        return Fail("the file is not open for this stream");
    Stream& s = *m_streams[stream];
    const PictureFormat& p = s.picture;
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    size_t needed = 0;
    // Chroma sizes round up, so odd pictures keep their last column and row. A 5x3 picture in I420
    // has 15 luma bytes and two chroma planes of 3x2, 27 bytes together.
    const size_t w = size_t(p.width), h = size_t(p.height), cw = (w + 1) / 2, ch = (h + 1) / 2;
    switch (p.layout) {
    case PictureLayout::Rgb32:
    case PictureLayout::Rgb24: {
        // 24-bit rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and occupy
        // 16.
        const size_t row = p.layout == PictureLayout::Rgb32 ? w * 4 : (w * 3 + 3) & ~size_t(3);
        needed = row * h;
        // In each layout, a short buffer leaves the switch before a plane pointer is computed from
        // it.
        if (bytes < needed) break;
        // A bottom-up picture is read from its last stored row with a negative stride, which turns
        // it upright without a copy.
        planes[0] = p.bottomUp ? data + row * (h - 1) : data;
        strides[0] = p.bottomUp ? -int(row) : int(row);
        break;
    }
    case PictureLayout::I420:
    case PictureLayout::Yv12: {
        needed = w * h + 2 * cw * ch;
        if (bytes < needed) break;
        const uint8_t* second = data + w * h;
        const uint8_t* third = second + cw * ch;
        planes[0] = data;
        // YV12 stores V before U, while libav expects U in plane 1 and V in plane 2.
        planes[1] = p.layout == PictureLayout::I420 ? second : third;
        planes[2] = p.layout == PictureLayout::I420 ? third : second;
        strides[0] = int(w);
        strides[1] = strides[2] = int(cw);
        break;
    }
    case PictureLayout::Yuy2:
        // Two pixels share four bytes, so a width of 5 takes three groups, 12 bytes a row.
        needed = cw * 4 * h;
        if (bytes < needed) break;
        planes[0] = data;
        strides[0] = int(cw * 4);
        break;
    }
    if (!data || bytes < needed) return true; // a short picture is passed over, as a damaged one
    AVCodecContext* c = s.codec.get();
    // The encoder may still hold a reference to the previous picture's buffer; in that case the
    // frame gets a new one instead of overwriting it.
    if (int err = av_frame_make_writable(s.frame); err < 0) return AvFail("no picture buffer", err);
    sws_scale(s.sws, planes, strides, 0, p.height, s.frame->data, s.frame->linesize);
    // The picture's time in frames of the encoder's rate; never twice the same.
    int64_t pts = av_rescale_q(start, {1, int(kUnitsPerSecond)}, c->time_base);
    // Encoders need rising time stamps. At 25 a second, starts of 400000 and 500000 both round to
    // picture 1, so the second becomes picture 2.
    if (pts <= s.lastPts) pts = s.lastPts + 1;
    s.lastPts = pts;
    s.frame->pts = pts;
    // The end of this picture: after picture 2 at 25 a second, 3 * 400000 = 1200000.
    s.reached = std::max(s.reached, av_rescale_q(pts + 1, c->time_base, {1, int(kUnitsPerSecond)}));
    if (int err = avcodec_send_frame(c, s.frame); err < 0)
        return AvFail(std::string("the ") + c->codec->name + " encoder takes no picture", err);
    return WritePackets(s);
}

// Cuts the queue into frames of the encoder's size. With 2048 samples a frame, 5000 queued samples
// give two frames and leave 904 for the next call; a flush sends those too, completed with 1144
// samples of silence.
bool AsfFileEncoder::EncodeAudio(Stream& s, bool flush) {
    AVCodecContext* c = s.codec.get();
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    while (av_audio_fifo_size(s.fifo) >= frameSize || (flush && av_audio_fifo_size(s.fifo) > 0)) {
        const int have = std::min(av_audio_fifo_size(s.fifo), frameSize);
        // A new buffer for each frame, since the encoder may still refer to the last one.
        av_frame_unref(s.frame);
        s.frame->format = c->sample_fmt;
        s.frame->sample_rate = c->sample_rate;
        s.frame->nb_samples = frameSize;
        int err = av_channel_layout_copy(&s.frame->ch_layout, &c->ch_layout);
        if (err >= 0) err = av_frame_get_buffer(s.frame, 0);
        if (err < 0) return AvFail("no sound buffer", err);
        if (av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.frame->data), have) != have)
            return Fail("the sound queue cannot be read");
        // The encoder takes whole frames: the last one is completed with silence.
        if (have < frameSize)
            av_samples_set_silence(s.frame->data, have, frameSize - have, c->ch_layout.nb_channels,
                                   c->sample_fmt);
        s.frame->pts = s.nextPts;
        s.nextPts += frameSize;
        if (err = avcodec_send_frame(c, s.frame); err < 0)
            return AvFail(std::string("the ") + c->codec->name + " encoder takes no sound", err);
        if (!WritePackets(s)) return false;
    }
    if (!flush) return true;
    // A null frame tells the encoder that the input has ended. It takes nothing more until Open
    // builds a new one.
    if (int err = avcodec_send_frame(c, nullptr); err < 0)
        return AvFail(std::string("the ") + c->codec->name + " encoder cannot be flushed", err);
    return WritePackets(s);
}

// Only the first call's start places the sound. Later starts are not used: the data is taken as
// continuous and timed by counting samples.
bool AsfFileEncoder::WriteAudio(int stream, const uint8_t* data, size_t bytes, int64_t start) {
    if (!IsOpen() || m_failed || stream < 0 || stream >= int(m_streams.size()) || m_streams[stream]->video)
        return Fail("the file is not open for this stream");
    Stream& s = *m_streams[stream];
    AVCodecContext* c = s.codec.get();
    const int inBytes = s.pcm.bitsPerSample / 8;
    const size_t block = size_t(inBytes) * size_t(s.pcm.channels);
    if (!data || block == 0) return true;
    if (!s.placed) {
        s.placed = true;
        // A negative start becomes 0. A start of 5000000 at 44100 Hz sets the first time stamp to
        // sample 22050.
        s.base = std::max<int64_t>(0, start);
        s.nextPts = av_rescale(s.base, c->sample_rate, kUnitsPerSecond);
        s.reached = s.base;
    }
    // Bytes after the last whole sample frame are left out.
    const int64_t frames = int64_t(bytes / block);
    if (frames == 0) return true;
    const uint8_t* in = data;
    if (s.pcm.bitsPerSample == 24) {
        // swresample has no packed 24-bit format: each sample goes to the top of 32 bits.
        const size_t n = size_t(frames) * size_t(s.pcm.channels);
        s.wide.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            // The low byte is zero and the three data bytes go above it, in little-endian order:
            // 0x123456 becomes 0x12345600, the same level on the 32-bit scale.
            s.wide[i * 4] = 0;
            std::memcpy(&s.wide[i * 4 + 1], data + i * 3, 3);
        }
        in = s.wide.data();
    }
    // An upper bound that includes samples the resampler still holds from earlier calls;
    // swr_convert returns the real number, which may be 0.
    const int maxOut = swr_get_out_samples(s.swr, int(frames));
    uint8_t** out = nullptr;
    if (maxOut < 0 || av_samples_alloc_array_and_samples(&out, nullptr, c->ch_layout.nb_channels,
                                                         std::max(1, maxOut), c->sample_fmt, 0) < 0)
        return Fail("no sound buffer");
    const uint8_t* inPlanes[1] = {in};
    const int got = swr_convert(s.swr, out, maxOut, inPlanes, int(frames));
    // The outcome is noted first and judged after the buffers are freed, so no return leaves them
    // behind.
    const bool ok = got >= 0 && av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), got) == got;
    // The planes lie in one block that starts at out[0]; the array of pointers is a second
    // allocation.
    av_freep(&out[0]);
    av_freep(&out);
    if (got < 0) return AvFail("the sound cannot be converted", got);
    if (!ok) return Fail("the sound queue cannot grow");
    s.inFrames += frames;
    // Computed from the total and not summed block by block, so rounding errors do not build up.
    s.reached = s.base + av_rescale(s.inFrames, kUnitsPerSecond, s.pcm.sampleRate);
    return EncodeAudio(s, false);
}

int64_t AsfFileEncoder::Reached(int stream) const {
    if (stream < 0 || stream >= int(m_streams.size())) return 0;
    return m_streams[stream]->reached;
}

// Goes on after a failure, so that the remaining streams are drained and the file is closed in any
// case. In the lines with "&& ok", the call stands first so that it runs even when ok is already
// false.
bool AsfFileEncoder::Finish() {
    if (!IsOpen()) return Fail("the file is not open");
    bool ok = !m_failed;
    for (auto& sp : m_streams) {
        Stream& s = *sp;
        if (s.video) {
            if (int err = avcodec_send_frame(s.codec.get(), nullptr); err < 0)
                ok = AvFail(std::string("the ") + s.codec->codec->name + " encoder cannot be flushed", err);
            else
                ok = WritePackets(s) && ok;
            continue;
        }
        // What the resampler still holds, then the encoder's last frames.
        const int rest = swr_get_out_samples(s.swr, 0);
        if (rest > 0) {
            uint8_t** out = nullptr;
            if (av_samples_alloc_array_and_samples(&out, nullptr, s.codec->ch_layout.nb_channels, rest,
                                                   s.codec->sample_fmt, 0) >= 0) {
                // Null input makes the resampler give out what it has buffered.
                const int got = swr_convert(s.swr, out, rest, nullptr, 0);
                if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), got);
                av_freep(&out[0]);
                av_freep(&out);
            }
        }
        ok = EncodeAudio(s, true) && ok;
    }
    // Comes after the streams are drained, as it also writes the packets the muxer still holds for
    // interleaving.
    if (int err = av_write_trailer(m_out->ctx); err < 0) ok = AvFail("the index cannot be written", err);
    // Closed here and not by Output's destructor so that an error is reported; the call clears pb,
    // and the destructor then skips it.
    if (int err = avio_closep(&m_out->ctx->pb); err < 0) ok = AvFail("the file cannot be closed", err);
    m_out.reset();
    for (auto& sp : m_streams)
        sp->Release();
    return ok;
}
