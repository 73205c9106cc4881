/*
 * Builds the file in memory: the constructor lays down the header and addVideo appends whole tags,
 * so save can write the buffer after any of them.
 */
#include "support/flv_test_writer.h"

#include <cstdio>

namespace {
void be(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
} // namespace

FlvTestWriter::FlvTestWriter() {
    m_bytes = {'F', 'L', 'V', 1, 1};
    be(m_bytes, 9, 4); // header size
    be(m_bytes, 0, 4); // PreviousTagSize0
}

void FlvTestWriter::addVideo(const uint8_t* picture, size_t size, bool key, uint32_t ms) {
    // The extra byte is the one holding frame type and codec.
    uint32_t dataSize = uint32_t(size) + 1;
    m_bytes.push_back(9);
    be(m_bytes, dataSize, 3);
    be(m_bytes, ms & 0xFFFFFF, 3);
    // The time's top byte follows its low three: 0x01020304 is stored as 02 03 04 01.
    m_bytes.push_back(uint8_t(ms >> 24));
    be(m_bytes, 0, 3); // stream id
    m_bytes.push_back(key ? 0x12 : 0x22);
    m_bytes.insert(m_bytes.end(), picture, picture + size);
    // The trailing size counts the 11 header bytes too: a 100-byte picture gives 112.
    be(m_bytes, 11 + dataSize, 4);
}

bool FlvTestWriter::save(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}
