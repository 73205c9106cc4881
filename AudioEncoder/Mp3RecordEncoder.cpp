#include "AudioEncoder/Mp3RecordEncoder.h"

#include <algorithm>
#include <cstring>
#include <lame/lame.h>

#include "AudioEncoder/Mp3FrameHeader.h"
#include "AudioEncoder/Mp3Record.h"
#include "GenericDShow/CommonUtils/ByteOrder.h"

namespace {

constexpr int kMp3BufferBytes = 32768;
// The queues move their unread samples to the front once this many have been read.
constexpr size_t kCompactAfter = 1 << 16;

} // namespace

Mp3RecordEncoder::Mp3RecordEncoder(int compressionRatio, int quality) : m_mp3(kMp3BufferBytes) {
    lame_global_flags* lame = lame_init();
    if (!lame) return;
    // The results of the set-up calls are LAME's own business: it clamps what it cannot use.
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 2);
    // No rescaling of the input. Older LAME read a scale of 0 as "none"; the LAME we build on
    // multiplies by it and would encode silence, so the neutral factor is given as 1.
    lame_set_scale(lame, 1.0f);
    lame_set_out_samplerate(lame, 44100);
    lame_set_quality(lame, quality);
    lame_set_compression_ratio(lame, float(compressionRatio));
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_errorf(lame, nullptr);
    lame_init_params(lame);
    lame_init_bitstream(lame);
    lame_encode_flush_nogap(lame, m_mp3.data(), kMp3BufferBytes);
    lame_encode_flush(lame, m_mp3.data(), kMp3BufferBytes);
    const int frameSize = lame_get_framesize(lame);
    if (frameSize <= 0 || frameSize > kMp3BufferBytes) {
        lame_close(lame);
        return;
    }
    m_lame = lame;
    m_frameSize = frameSize;
    m_leftFrame.resize(size_t(frameSize));
    m_rightFrame.resize(size_t(frameSize));
}

Mp3RecordEncoder::~Mp3RecordEncoder() {
    if (m_lame) lame_close(m_lame);
}

bool Mp3RecordEncoder::AddPcm(const uint8_t* data, size_t size) {
    if (!m_lame || m_finishing) return false;
    if (!data) return size == 0;
    const size_t frames = size / 4;
    m_left.reserve(m_left.size() + frames);
    m_right.reserve(m_right.size() + frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = data + 4 * i;
        m_left.push_back(int16_t(uint16_t(p[0] | p[1] << 8)));
        m_right.push_back(int16_t(uint16_t(p[2] | p[3] << 8)));
    }
    return true;
}

size_t Mp3RecordEncoder::ReadRecords(uint8_t* out, size_t capacity) {
    if (!out) return 0;
    size_t written = 0;
    for (;;) {
        while (m_recordsRead < m_records.size()) {
            const size_t size = PendingRecordBytes();
            if (size > capacity - written) return written;
            std::memcpy(out + written, m_records.data() + m_recordsRead, size);
            written += size;
            m_recordsRead += size;
        }
        m_records.clear();
        m_recordsRead = 0;
        if (!EncodeNext()) return written;
    }
}

void Mp3RecordEncoder::Finish() {
    if (m_lame) m_finishing = true;
}

bool Mp3RecordEncoder::HasPending() const {
    return m_recordsRead < m_records.size() || QueuedSamples() >= size_t(m_frameSize) ||
           (m_finishing && !m_flushed);
}

size_t Mp3RecordEncoder::PendingRecordBytes() const {
    const uint8_t* p = m_records.data() + m_recordsRead;
    return kMp3RecordLengthBytes + GetLE32(p);
}

// Encodes one frame of the queues, or at the end of the stream the remainder and LAME's flush.
// false when there was nothing to encode.
bool Mp3RecordEncoder::EncodeNext() {
    if (!m_lame) return false;
    const size_t queued = QueuedSamples();
    const size_t frameSize = size_t(m_frameSize);
    if (queued < frameSize && !(m_finishing && !m_flushed)) return false;

    const size_t take = std::min(queued, frameSize);
    std::copy_n(m_left.begin() + ptrdiff_t(m_head), take, m_leftFrame.begin());
    std::copy_n(m_right.begin() + ptrdiff_t(m_head), take, m_rightFrame.begin());
    m_head += take;
    if (m_head == m_left.size()) {
        m_left.clear();
        m_right.clear();
        m_head = 0;
    } else if (m_head >= kCompactAfter) {
        m_left.erase(m_left.begin(), m_left.begin() + ptrdiff_t(m_head));
        m_right.erase(m_right.begin(), m_right.begin() + ptrdiff_t(m_head));
        m_head = 0;
    }

    const int encoded = take ? lame_encode_buffer(m_lame, m_leftFrame.data(), m_rightFrame.data(), int(take),
                                                  m_mp3.data(), kMp3BufferBytes)
                             : 0;
    if (encoded < 0) return true; // LAME refused this frame: no record, but the samples were taken
    int flushed;
    if (take == frameSize) {
        // Hands out the frames encoded so far without ending the stream, so that every record
        // holds whole MP3 frames.
        flushed = lame_encode_flush_nogap(m_lame, m_mp3.data() + encoded, kMp3BufferBytes - encoded);
    } else {
        // The end: LAME pads the last frame and hands out what its look-ahead still holds.
        flushed = lame_encode_flush(m_lame, m_mp3.data() + encoded, kMp3BufferBytes - encoded);
        m_flushed = true;
    }
    AppendRecords(m_mp3.data(), size_t(encoded) + size_t(std::max(flushed, 0)));
    return true;
}

// One record per MP3 frame, so that each record stands for exactly 1152 samples per channel
// even when LAME hands out several frames at once (as its final flush does).
void Mp3RecordEncoder::AppendRecords(const uint8_t* mp3, size_t n) {
    size_t pos = 0;
    while (pos < n) {
        Mp3FrameHeader h;
        size_t len = n - pos;
        if (ParseMp3FrameHeader(mp3 + pos, n - pos, &h) && h.frameBytes <= n - pos) len = h.frameBytes;
        const size_t at = m_records.size();
        m_records.resize(at + kMp3RecordLengthBytes + len);
        WriteMp3Record(m_records.data() + at, mp3 + pos, uint32_t(len));
        pos += len;
    }
}
