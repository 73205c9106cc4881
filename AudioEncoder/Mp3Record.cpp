/*
 * Writes and walks length-prefixed records; the reader returns pointers into the caller's data,
 * which must outlive them.
 */
#include "AudioEncoder/Mp3Record.h"

#include <cstring>

#include "GenericDShow/CommonUtils/ByteOrder.h"

size_t WriteMp3Record(uint8_t* out, const uint8_t* mp3, uint32_t n) {
    PutLE32(out, n);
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
    const uint32_t n = GetLE32(p);
    // Subtracting from left, known to be at least 4, avoids the overflow that adding to n could
    // cause. With 10 bytes left, n may be at most 6.
    if (n > left - kMp3RecordLengthBytes) {
        m_malformed = true;
        return false;
    }
    *payload = p + kMp3RecordLengthBytes;
    *length = n;
    m_pos += kMp3RecordLengthBytes + n;
    return true;
}
