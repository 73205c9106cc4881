// Mp3Record: the unit of the MP3 encoder's output, a 32-bit little-endian length L followed by L
// bytes of MP3 data holding one frame of 1152 samples per channel. A sample holds a run of them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kMp3RecordLengthBytes = 4;

// Writes the record of n MP3 bytes at out, which must hold kMp3RecordLengthBytes + n bytes;
// returns the bytes written.
size_t WriteMp3Record(uint8_t* out, const uint8_t* mp3, uint32_t n);

// Walks the records of one sample without ever reading past its end.
class Mp3RecordReader {
  public:
    Mp3RecordReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    // The next record's MP3 bytes; false at the end of the run, or at a record whose length
    // field or payload runs past the end of the data (Malformed() then tells).
    bool Next(const uint8_t** payload, uint32_t* length);
    bool Malformed() const { return m_malformed; }
    size_t Position() const { return m_pos; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_malformed = false;
};
