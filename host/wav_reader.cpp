#include "wav_reader.h"

#include <cerrno>
#include <cstring>

namespace {
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
} // namespace

WavReader::~WavReader() {
    if (m_file) std::fclose(m_file);
}

bool WavReader::Open(const std::string& path, std::string* error) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        *error = "cannot open audio file '" + path + "': " + std::strerror(errno);
        return false;
    }
    uint8_t riff[12];
    if (std::fread(riff, 1, 12, m_file) != 12 || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4)) {
        *error = "'" + path + "' is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (;;) {
        uint8_t chunk[8];
        if (std::fread(chunk, 1, 8, m_file) != 8) {
            *error = "'" + path + "' has no " + (haveFormat ? "data" : "fmt ") + " chunk";
            return false;
        }
        uint32_t size = le32(chunk + 4);
        if (!std::memcmp(chunk, "fmt ", 4)) {
            uint8_t fmt[40] = {};
            if (size < 16 || std::fread(fmt, 1, size < 40 ? size : 40, m_file) != (size < 40 ? size : 40)) {
                *error = "'" + path + "' has a damaged fmt chunk";
                return false;
            }
            if (size > 40) std::fseek(m_file, long(size - 40), SEEK_CUR);
            if (size & 1) std::fseek(m_file, 1, SEEK_CUR);
            uint16_t tag = le16(fmt), channels = le16(fmt + 2), bits = le16(fmt + 14);
            uint32_t rate = le32(fmt + 4);
            // WAVE_FORMAT_EXTENSIBLE carries the real format tag in its sub-format.
            if (tag == 0xFFFE && size >= 40) tag = le16(fmt + 24);
            if (tag != 1 || channels != 2 || bits != 16 || rate != 44100) {
                *error = "'" + path + "' holds " + (tag == 1 ? "PCM" : "format " + std::to_string(tag)) + ", " +
                         std::to_string(bits) + "-bit, " + std::to_string(channels) + " channel(s) at " +
                         std::to_string(rate) + " Hz; 16-bit stereo PCM at 44100 Hz is needed";
                return false;
            }
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (!haveFormat) {
                *error = "'" + path + "' has its data before its fmt chunk";
                return false;
            }
            m_dataBytes = m_left = size & ~3u; // whole stereo frames only
            return true;
        } else {
            std::fseek(m_file, long(size + (size & 1)), SEEK_CUR);
        }
    }
}

size_t WavReader::Read(uint8_t* buffer, size_t n) {
    if (n > m_left) n = size_t(m_left);
    size_t got = std::fread(buffer, 1, n, m_file);
    got &= ~size_t(3);
    m_left -= got;
    return got;
}
