/*
 * Feeds coded pictures one at a time to libavcodec's FLV1 decoder and copies the planes it returns
 * into ints. The constructor sets up one context, packet and frame that the decode calls share, so
 * pictures must come in stream order: an inter picture is predicted from the one before it. The
 * first failure leaves its text in m_error, and after that decode refuses all input.
 */
#include "support/flv_h263_decoder.h"

#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

// The libavcodec free functions accept null pointers, so a State whose set-up stopped halfway is
// destroyed like a complete one.
struct FlvH263Decoder::State {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::vector<uint8_t> padded;
    ~State() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

namespace {
std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
} // namespace

FlvH263Decoder::FlvH263Decoder() : m_state(new State) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
    if (!codec) {
        m_error = "no FLV1 decoder";
        return;
    }
    m_state->context = avcodec_alloc_context3(codec);
    m_state->packet = av_packet_alloc();
    m_state->frame = av_frame_alloc();
    if (!m_state->context || !m_state->packet || !m_state->frame) {
        m_error = "out of memory";
        return;
    }
    // Frame threading would delay output; with one thread the picture can be received right after
    // its packet is sent.
    m_state->context->thread_count = 1;
    int r = avcodec_open2(m_state->context, codec, nullptr);
    if (r < 0) m_error = "avcodec_open2: " + avText(r);
}

// Defaulted here because unique_ptr needs the complete State to delete it.
FlvH263Decoder::~FlvH263Decoder() = default;

bool FlvH263Decoder::decode(const unsigned char* data, size_t size, Planes* out) {
    if (!m_error.empty()) return false;
    State& s = *m_state;
    // The bit reader may look past the end: the padding libavcodec asks for, zeroed.
    s.padded.assign(data, data + size);
    s.padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    // The packet only points into padded, which lives in State and so outlasts the calls below.
    s.packet->data = s.padded.data();
    s.packet->size = int(size);
    int r = avcodec_send_packet(s.context, s.packet);
    if (r < 0) {
        m_error = "avcodec_send_packet: " + avText(r);
        return false;
    }
    r = avcodec_receive_frame(s.context, s.frame);
    if (r < 0) {
        m_error = "avcodec_receive_frame: " + avText(r);
        return false;
    }
    if (s.frame->format != AV_PIX_FMT_YUV420P) {
        m_error = "unexpected pixel format";
        av_frame_unref(s.frame);
        return false;
    }
    Planes p;
    p.w = s.frame->width;
    p.h = s.frame->height;
    // Rows in the frame are linesize bytes apart, which may be more than w, while plane is packed:
    // with w = 176, pixel (3, 2) lands at 2 * 176 + 3 = 355.
    auto take = [&](std::vector<int>& plane, int index, int w, int h) {
        plane.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * w + x] = s.frame->data[index][y * s.frame->linesize[index] + x];
    };
    take(p.y, 0, p.w, p.h);
    take(p.u, 1, p.cw(), p.ch());
    take(p.v, 2, p.cw(), p.ch());
    // Up to here out is untouched, so a failed decode leaves the caller's planes as they were.
    av_frame_unref(s.frame);
    *out = std::move(p);
    return true;
}
