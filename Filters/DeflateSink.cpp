/*
 * Compresses bytes through zlib into a file sink, with one stream object living from Begin to
 * Finish or Reset. Write and Finish both go through Run, which empties the output buffer into the
 * sink; without a stream they return E_UNEXPECTED.
 */
#include "Filters/DeflateSink.h"

#include <algorithm>
#include <zlib.h>

struct DeflateSink::Stream {
    z_stream zs{};
    bool started = false;
    std::unique_ptr<uint8_t[]> out{new uint8_t[kOutSize]};
    ~Stream() {
        // deflateEnd may run only after deflateInit has succeeded, which the flag records.
        if (started) deflateEnd(&zs);
    }
};

DeflateSink::DeflateSink() = default;
DeflateSink::~DeflateSink() = default;

HRESULT DeflateSink::Begin(int level) {
    // The new stream is built aside, so a failed start leaves the current one in place. It stays
    // on the heap because zlib's state points back to its z_stream, which must not move.
    auto stream = std::make_unique<Stream>();
    if (deflateInit(&stream->zs, level) != Z_OK) return E_OUTOFMEMORY;
    stream->started = true;
    m_stream = std::move(stream);
    return S_OK;
}

void DeflateSink::Reset() {
    m_stream.reset();
}

HRESULT DeflateSink::Write(FileSink& sink, const uint8_t* data, size_t length) {
    if (!m_stream) return E_UNEXPECTED;
    while (length > 0) {
        // avail_in is 32 bits wide, so a longer input is fed in pieces.
        const uInt piece = uInt(std::min<size_t>(length, UINT32_MAX));
        m_stream->zs.next_in = const_cast<Bytef*>(data);
        m_stream->zs.avail_in = piece;
        Run(sink, Z_NO_FLUSH);
        data += piece;
        length -= piece;
    }
    return sink.Failure();
}

HRESULT DeflateSink::Finish(FileSink& sink) {
    if (!m_stream) return E_UNEXPECTED;
    Run(sink, Z_FINISH);
    m_stream.reset();
    return sink.Failure();
}

// Runs deflate over the pending input (or to the end of the stream) and writes what it gives,
// as often as the output buffer fills.
void DeflateSink::Run(FileSink& sink, int flush) {
    z_stream& zs = m_stream->zs;
    uint8_t* out = m_stream->out.get();
    for (;;) {
        zs.next_out = out;
        zs.avail_out = uInt(kOutSize);
        const int r = deflate(&zs, flush);
        if (kOutSize > zs.avail_out) sink.Write(out, kOutSize - zs.avail_out);
        if (r == Z_STREAM_ERROR) {
            sink.Fail(E_FAIL);
            return;
        }
        // While finishing, Z_OK means that output is still waiting and Z_STREAM_END stops the
        // loop. Otherwise a full buffer may hide more output, while space left over shows that the
        // input is used up.
        const bool more = flush == Z_FINISH ? r == Z_OK : zs.avail_out == 0;
        if (!more) return;
    }
}
