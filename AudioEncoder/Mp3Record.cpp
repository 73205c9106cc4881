#include "AudioEncoder/Mp3Record.h"

#include <cstring>

size_t WriteMp3Record(uint8_t* out, const uint8_t* mp3, uint32_t n) {
    out[0] = uint8_t(n);
    out[1] = uint8_t(n >> 8);
    out[2] = uint8_t(n >> 16);
    out[3] = uint8_t(n >> 24);
    if (n) std::memcpy(out + kMp3RecordLengthBytes, mp3, n);
    return kMp3RecordLengthBytes + n;
}

bool Mp3RecordReader::Next(const uint8_t** payload, uint32_t* length) {
    if (m_malformed || m_pos >= m_size) return false;
    const size_t left = m_size - m_pos;
    if (left < kMp3RecordLengthBytes) {
        m_malformed = true;
        return false;
    }
    const uint8_t* p = m_data + m_pos;
    const uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    if (n > left - kMp3RecordLengthBytes) {
        m_malformed = true;
        return false;
    }
    *payload = p + kMp3RecordLengthBytes;
    *length = n;
    m_pos += kMp3RecordLengthBytes + n;
    return true;
}
