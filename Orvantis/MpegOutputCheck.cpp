#include "Orvantis/MpegOutputCheck.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

// A file cut short by a full disk still reads to its end (the multiplexer's packs are whole), so
// it is judged by the time it covers; this much of the input's end may be missing.
constexpr double kMissingEndSeconds = 0.5;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

struct Input {
    AVFormatContext* context = nullptr;
    ~Input() {
        if (context) avformat_close_input(&context);
    }
    int Open(const std::string& path) {
        return avformat_open_input(&context, ("file:" + path).c_str(), nullptr, nullptr);
    }
};

// The longest video stream of a file as its header gives it, in seconds; 0 when it gives none.
// The sound's length in a header is less sure (a variable rate, a count of bytes), and the
// video's is what a DVD MPEG must carry.
double HeaderVideoSeconds(const std::string& path) {
    Input in;
    if (in.Open(path) < 0) return 0;
    double longest = 0;
    for (unsigned i = 0; i < in.context->nb_streams; ++i) {
        const AVStream* st = in.context->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && st->duration > 0)
            longest = std::max(longest, st->duration * av_q2d(st->time_base));
    }
    return longest;
}

} // namespace

std::string MpegOutputProblem(const std::string& outputPath, const std::string& inputPath) {
    struct stat st {};
    if (stat(outputPath.c_str(), &st) != 0) return "there is no file";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_size == 0) return "it is empty";

    Input out;
    if (const int r = out.Open(outputPath); r < 0) return "libavformat cannot read it: " + ErrorText(r);
    AVPacket* packet = av_packet_alloc();
    if (!packet) return "no memory to read it";
    long packets = 0;
    bool timed = false; // a packet with a time came
    double start = 0, end = 0;
    int r;
    while ((r = av_read_frame(out.context, packet)) >= 0) {
        ++packets;
        const AVStream* s = out.context->streams[packet->stream_index];
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (pts != AV_NOPTS_VALUE) {
            const double at = pts * av_q2d(s->time_base);
            if (!timed || at < start) start = at;
            timed = true;
            end = std::max(end, at + std::max<int64_t>(packet->duration, 0) * av_q2d(s->time_base));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (r != AVERROR_EOF) return "libavformat stopped reading it: " + ErrorText(r);
    if (packets == 0) return "it holds no media";
    const double expected = HeaderVideoSeconds(inputPath);
    const double covered = timed ? end - start : 0;
    if (expected > 0 && covered < expected - kMissingEndSeconds)
        return "it ends after " + Seconds(covered) + " of the input's " + Seconds(expected);
    return {};
}
