// MP3 coding of 16-bit stereo PCM at 44,100 Hz through LAME, one Mp3Record per 1152 samples per
// channel, written into whatever output buffer the caller has. Not thread-safe: the filter calls
// it under its receive lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct lame_global_struct;

class Mp3RecordEncoder {
  public:
    // The longest record the encoder can emit: any output buffer of at least this size always
    // takes the next record.
    static constexpr size_t kMaxRecordBytes = 4 + 32768;

    // compressionRatio: the export's audio compression (0 means LAME's default of 11.025, about
    // 128 kbit/s); quality: LAME's algorithm quality, 0 best to 9 fastest.
    Mp3RecordEncoder(int compressionRatio, int quality);
    ~Mp3RecordEncoder();
    Mp3RecordEncoder(const Mp3RecordEncoder&) = delete;
    Mp3RecordEncoder& operator=(const Mp3RecordEncoder&) = delete;

    // false when LAME could not be set up; the encoder then takes and emits nothing.
    bool IsReady() const { return m_lame != nullptr; }
    // Samples per channel of one MP3 frame (1152).
    int FrameSize() const { return m_frameSize; }

    // Queues the whole stereo frames (4 bytes: left then right, 16-bit little-endian) of an
    // interleaved PCM block; the bytes of a trailing partial frame are ignored. false (and
    // nothing taken) after Finish or when the encoder is not ready.
    bool AddPcm(const uint8_t* data, size_t size);

    // Encodes queued frames and writes whole records to out, as many as fit in capacity bytes;
    // returns the bytes written. A record that does not fit is kept for the next call, and so
    // are the frames not yet encoded: nothing is dropped and nothing is written past capacity.
    // Frames are encoded only as the output needs them, so a caller that keeps calling until it
    // gets 0 (one output sample after another) keeps the queues short.
    size_t ReadRecords(uint8_t* out, size_t capacity);

    // End of the stream: the queued samples that do not fill a frame, and what LAME still holds
    // of the sound, become the last records, which ReadRecords then hands out.
    void Finish();

    // true while ReadRecords has records to hand out or frames to encode.
    bool HasPending() const;
    // Samples per channel queued and not yet given to LAME.
    size_t QueuedSamples() const { return m_left.size() - m_head; }

  private:
    bool EncodeNext();
    void AppendRecords(const uint8_t* mp3, size_t n);
    size_t PendingRecordBytes() const;

    lame_global_struct* m_lame = nullptr;
    int m_frameSize = 0;
    std::vector<int16_t> m_left, m_right; // channel queues, read from m_head
    size_t m_head = 0;
    std::vector<int16_t> m_leftFrame, m_rightFrame;
    std::vector<uint8_t> m_mp3;     // LAME's output for one frame, or for the final flush
    std::vector<uint8_t> m_records; // encoded records not yet handed out, from m_recordsRead
    size_t m_recordsRead = 0;
    bool m_finishing = false;
    bool m_flushed = false;
};
