#include "y4m_reader.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

Y4mReader::~Y4mReader() {
    if (m_file) std::fclose(m_file);
}

size_t Y4mReader::FrameBytes() const {
    size_t cw = size_t(m_width + 1) / 2, ch = size_t(m_height + 1) / 2;
    return size_t(m_width) * size_t(m_height) + 2 * cw * ch;
}

bool Y4mReader::Open(const std::string& path, std::string* error) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        *error = "cannot open video file '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string header;
    for (int c; (c = std::fgetc(m_file)) != EOF && c != '\n';) {
        header.push_back(char(c));
        if (header.size() > 4096) break;
    }
    if (header.rfind("YUV4MPEG2", 0) != 0) {
        *error = "'" + path + "' is not a YUV4MPEG2 file";
        return false;
    }
    std::istringstream in(header.substr(9));
    std::string colour = "420jpeg";
    for (std::string tok; in >> tok;) {
        switch (tok[0]) {
        case 'W': m_width = std::atoi(tok.c_str() + 1); break;
        case 'H': m_height = std::atoi(tok.c_str() + 1); break;
        case 'F':
            if (std::sscanf(tok.c_str() + 1, "%d:%d", &m_rateNum, &m_rateDen) != 2) m_rateDen = 0;
            break;
        case 'C': colour = tok.substr(1); break;
        case 'I':
            if (tok != "Ip" && tok != "I?") {
                *error = "'" + path + "' is interlaced (" + tok + "); only progressive video is read";
                return false;
            }
            break;
        default: break;
        }
    }
    if (m_width <= 0 || m_height <= 0 || m_width > 8192 || m_height > 8192) {
        *error = "'" + path + "' has no usable frame size";
        return false;
    }
    if (m_rateNum <= 0 || m_rateDen <= 0) {
        *error = "'" + path + "' has no usable frame rate";
        return false;
    }
    if (colour.rfind("420", 0) != 0) {
        *error = "'" + path + "' has colour format C" + colour + "; only 4:2:0 is read";
        return false;
    }
    long start = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    long end = std::ftell(m_file);
    std::fseek(m_file, start, SEEK_SET);
    m_frameCount = long(size_t(end - start) / (FrameBytes() + 6));
    return true;
}

bool Y4mReader::ReadFrame(uint8_t* frame, std::string* error) {
    char tag[6];
    size_t got = std::fread(tag, 1, 5, m_file);
    if (got == 0) return false; // the end
    if (got != 5 || std::memcmp(tag, "FRAME", 5) != 0) {
        *error = "damaged YUV4MPEG2 frame header";
        return false;
    }
    for (int c; (c = std::fgetc(m_file)) != '\n';)
        if (c == EOF) {
            *error = "truncated YUV4MPEG2 frame";
            return false;
        }
    if (std::fread(frame, 1, FrameBytes(), m_file) != FrameBytes()) {
        *error = "truncated YUV4MPEG2 frame";
        return false;
    }
    return true;
}
