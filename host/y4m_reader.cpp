#include "y4m_reader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "input_file.h"

Y4mReader::~Y4mReader() {
    if (m_file) std::fclose(m_file);
}

size_t Y4mReader::FrameBytes() const {
    size_t cw = size_t(m_width + 1) / 2, ch = size_t(m_height + 1) / 2;
    return size_t(m_width) * size_t(m_height) + 2 * cw * ch;
}

namespace {
// A whole decimal number from 1 to INT_MAX, the whole of text.
bool parsePositive(const std::string& text, int* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < 1 || v > INT_MAX) return false;
    *out = int(v);
    return true;
}

// Bits per sample that a chroma tag names ("420p10" 10, "mono16" 16), 8 when it names none.
int bitsOfColourTag(const std::string& tag) {
    size_t digits = tag.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(tag[digits - 1])))
        --digits;
    const std::string stem = tag.substr(0, digits);
    if (digits == tag.size() || (stem.empty() || (stem.back() != 'p' && stem != "mono"))) return 8;
    return std::atoi(tag.c_str() + digits);
}

// The frame-rate limit: a frame of more than an hour is no video this host can export.
constexpr long long kMaxFrameSeconds = 3600;
// The fastest rate read, as for --fps: a faster one would time its frames 0 ms apart.
constexpr long long kMaxFps = 1000;
// The largest frame read, each way: checked before anything of that size is allocated.
constexpr int kMaxSize = 8192;
// A stream header is a line of a few tags; a longer one is no header.
constexpr size_t kMaxHeaderBytes = 4096;
} // namespace

bool Y4mReader::Open(const std::string& path, std::string* error) {
    m_file = OpenInputFile(path, "video", error);
    if (!m_file) return false;
    std::string header;
    bool ended = false;
    for (int c; (c = std::fgetc(m_file)) != EOF;) {
        if (c == '\n') {
            ended = true;
            break;
        }
        header.push_back(char(c));
        if (header.size() > kMaxHeaderBytes) break;
    }
    // The magic is a word of its own: "YUV4MPEG2W64" is no stream header.
    if (header.rfind("YUV4MPEG2", 0) != 0 || (header.size() > 9 && header[9] != ' ')) {
        *error = "'" + path + "' is not a YUV4MPEG2 file";
        return false;
    }
    if (!ended) {
        *error = header.size() > kMaxHeaderBytes
                     ? "'" + path + "' has a stream header longer than " + std::to_string(kMaxHeaderBytes) +
                           " bytes"
                     : "'" + path + "' is cut short in its stream header (no end of line)";
        return false;
    }
    std::istringstream in(header.substr(9));
    std::string colour = "420jpeg", rate, widthTag = "no W tag", heightTag = "no H tag";
    bool sizeOk = true;
    for (std::string tok; in >> tok;) {
        switch (tok[0]) {
        case 'W':
            widthTag = tok;
            sizeOk = parsePositive(tok.substr(1), &m_width) && sizeOk;
            break;
        case 'H':
            heightTag = tok;
            sizeOk = parsePositive(tok.substr(1), &m_height) && sizeOk;
            break;
        case 'F': {
            rate = tok;
            const size_t colon = tok.find(':');
            if (colon == std::string::npos || !parsePositive(tok.substr(1, colon - 1), &m_rateNum) ||
                !parsePositive(tok.substr(colon + 1), &m_rateDen))
                m_rateDen = 0;
            break;
        }
        case 'C':
            colour = tok.substr(1);
            break;
        case 'I':
            if (tok != "Ip" && tok != "I?") {
                *error = "'" + path + "' is interlaced (" + tok + "); only progressive video is read";
                return false;
            }
            break;
        default:
            break;
        }
    }
    if (!sizeOk || m_width <= 0 || m_height <= 0 || m_width > kMaxSize || m_height > kMaxSize) {
        *error = "'" + path + "' has no usable frame size (" + widthTag + ", " + heightTag + "; 1 to " +
                 std::to_string(kMaxSize) + " pixels each way)";
        return false;
    }
    if (m_rateNum <= 0 || m_rateDen <= 0) {
        *error = "'" + path + "' has no usable frame rate";
        return false;
    }
    if (m_rateNum > kMaxFps * (long long)m_rateDen) {
        *error = "'" + path + "' has frame rate " + rate + ", more than " + std::to_string(kMaxFps) +
                 " frames a second; the fastest rate read is " + std::to_string(kMaxFps) + " fps";
        return false;
    }
    if (m_rateDen > kMaxFrameSeconds * m_rateNum) {
        *error = "'" + path + "' has frame rate " + rate +
                 ", a frame of more than an hour; the slowest rate read is one frame an hour";
        return false;
    }
    if (const int bits = bitsOfColourTag(colour); bits != 8) {
        *error = "'" + path + "' has colour format C" + colour + " (" + std::to_string(bits) +
                 " bits per sample); only 8-bit 4:2:0 is read";
        return false;
    }
    if (colour != "420" && colour != "420p" && colour != "420jpeg" && colour != "420paldv" &&
        colour != "420mpeg2") {
        *error = "'" + path + "' has colour format C" + colour + "; only 4:2:0 is read";
        return false;
    }
    const long start = std::ftell(m_file);
    long end = -1;
    if (start >= 0 && std::fseek(m_file, 0, SEEK_END) == 0) end = std::ftell(m_file);
    if (end < start || std::fseek(m_file, start, SEEK_SET) != 0) {
        *error = "cannot read '" + path + "' as a file: its frames cannot be counted";
        return false;
    }
    m_bytesAfterHeader = uint64_t(end - start);
    m_frameCount = long(size_t(end - start) / (FrameBytes() + 6));
    // Bytes after the header that make no whole frame are a frame cut short, which reading
    // reports as such, not a file with no frame.
    if (m_frameCount == 0 && end > start) m_frameCount = 1;
    return true;
}

bool Y4mReader::ReadFrame(uint8_t* frame, std::string* error) {
    char tag[6];
    size_t got = std::fread(tag, 1, 6, m_file);
    if (got == 0) return false; // the end
    // "FRAME", then its parameters after a space or at once the end of the line.
    if (got != 6 || std::memcmp(tag, "FRAME", 5) != 0 || (tag[5] != '\n' && tag[5] != ' ')) {
        *error = got < 6 && std::memcmp(tag, "FRAME", got < 5 ? got : 5) == 0
                     ? "truncated YUV4MPEG2 frame"
                     : "damaged YUV4MPEG2 frame header";
        return false;
    }
    for (int c = tag[5], n = 0; c != '\n'; ++n) {
        c = std::fgetc(m_file);
        if (c == EOF) {
            *error = "truncated YUV4MPEG2 frame";
            return false;
        }
        if (n > 4096) {
            *error = "damaged YUV4MPEG2 frame header";
            return false;
        }
    }
    if (std::fread(frame, 1, FrameBytes(), m_file) != FrameBytes()) {
        *error = "truncated YUV4MPEG2 frame";
        return false;
    }
    return true;
}
