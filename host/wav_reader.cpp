/*
 * Walks the chunks of a RIFF/WAVE file until it meets the sound, then hands that sound out in
 * whole stereo frames. Opening checks the format chunk on the way and stops with the file
 * positioned on the first byte of sound, and reading simply goes on from there. The count of bytes
 * left links the two: it stays 0 until a usable data chunk is found, and a failed read sets it
 * back to 0.
 */
#include "wav_reader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "input_file.h"

namespace {
// Built byte by byte, so the result does not depend on the machine's byte order or on the
// alignment of p.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint16_t kPcm = 1, kExtensible = 0xFFFE;
// The bytes that follow the format tag in every sub-format GUID of WAVE_FORMAT_EXTENSIBLE.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::string FormatName(uint16_t tag) {
    switch (tag) {
    case 1:
        return "PCM";
    case 2:
        return "Microsoft ADPCM";
    case 3:
        return "IEEE float";
    case 6:
        return "A-law";
    case 7:
        return "mu-law";
    case 0x11:
        return "IMA ADPCM";
    case 0x50:
        return "MPEG audio";
    case 0x55:
        return "MP3";
    default:
        return "format tag " + std::to_string(tag);
    }
}

// Whether four bytes can be a chunk's identifier (printable ASCII).
bool LooksLikeChunkId(const uint8_t* id) {
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E) return false;
    return true;
}
} // namespace

WavReader::~WavReader() {
    if (m_file) std::fclose(m_file);
}

// After a failure the file stays open until the destructor closes it; Read then returns 0 without
// touching it, because m_left is still 0.
bool WavReader::Open(const std::string& path, std::string* error) {
    m_path = path;
    m_file = OpenInputFile(path, "audio", error);
    if (!m_file) return false;
    const std::string name = "'" + path + "'";
    struct stat st;
    const uint64_t fileBytes = fstat(fileno(m_file), &st) == 0 ? uint64_t(st.st_size) : 0;
    uint8_t riff[12];
    const size_t got = std::fread(riff, 1, 12, m_file);
    // Four bytes are enough to recognise these kinds, so a file shorter than the 12-byte header
    // still gets the more exact message.
    if (got >= 4 && !std::memcmp(riff, "RF64", 4)) {
        *error = name + " is an RF64 file (a WAV of more than 4 GiB), which is not read";
        return false;
    }
    if (got >= 4 && !std::memcmp(riff, "RIFX", 4)) {
        *error = name + " is a big-endian WAV (RIFX), which is not read";
        return false;
    }
    if (got != 12 || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4)) {
        *error = name + (got < 12 && got >= 4 && !std::memcmp(riff, "RIFF", 4) ? " is cut short in its header"
                                                                               : " is not a WAV file");
        return false;
    }
    bool haveFormat = false;
    uint64_t at = 12;     // where the next chunk starts
    bool lastOdd = false; // whether the chunk before it had an odd size
    for (;;) {
        uint8_t chunk[8];
        // Seeking past the end succeeds and the read then comes up short, so running out of chunks
        // ends here; haveFormat tells which chunk was still being looked for.
        if (std::fseek(m_file, long(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, m_file) != 8) {
            *error = name + " has no " + (haveFormat ? "data" : "fmt") + " chunk";
            return false;
        }
        // Some writers leave out the pad byte after a chunk of odd size: take the identifier
        // where it is.
        if (!LooksLikeChunkId(chunk) && lastOdd) {
            uint8_t earlier[8];
            if (std::fseek(m_file, long(at - 1), SEEK_SET) == 0 && std::fread(earlier, 1, 8, m_file) == 8 &&
                LooksLikeChunkId(earlier)) {
                std::memcpy(chunk, earlier, 8);
                // Moving at back as well keeps body and the step to the next chunk right. Example:
                // a 5-byte chunk with its body at 20 puts at on 26, but without a pad byte the
                // next chunk starts at 25.
                at -= 1;
            } else {
                *error = name + " is damaged: no chunk where one should start, at byte " + std::to_string(at);
                return false;
            }
        }
        const uint32_t size = le32(chunk + 4);
        const uint64_t body = at + 8;
        if (!std::memcmp(chunk, "fmt ", 4)) {
            uint8_t fmt[40] = {};
            // At most 40 bytes are needed; a longer fmt chunk is skipped by its size below, not by
            // what was read here.
            const size_t want = size < 40 ? size : 40;
            if (size < 16 || std::fread(fmt, 1, want, m_file) != want) {
                *error = name + " has a damaged fmt chunk";
                return false;
            }
            uint16_t tag = le16(fmt);
            const uint16_t channels = le16(fmt + 2), blockAlign = le16(fmt + 12), bits = le16(fmt + 14);
            const uint32_t rate = le32(fmt + 4);
            uint16_t validBits = bits;
            if (tag == kExtensible) {
                // The real format is the first two bytes of the sub-format GUID.
                if (size < 40 || le16(fmt + 16) < 22 || std::memcmp(fmt + 26, kSubFormatTail, 14)) {
                    *error =
                        name + " has a damaged fmt chunk (WAVE_FORMAT_EXTENSIBLE without its sub-format)";
                    return false;
                }
                tag = le16(fmt + 24);
                // A zero here leaves the container size from the plain fields in force.
                if (le16(fmt + 18)) validBits = le16(fmt + 18);
            }
            // Collects every mismatch, so that one message names them all: 16-bit mono at 48000 Hz
            // gives "1 channel, not 2, 48000 Hz, not 44100".
            std::string wrong;
            auto add = [&](const std::string& what) { wrong += (wrong.empty() ? "" : ", ") + what; };
            if (tag != kPcm) add(FormatName(tag) + ", not PCM");
            if (bits != 16 || validBits != 16)
                add(std::to_string(validBits) + (validBits != bits ? " of " + std::to_string(bits) : "") +
                    " bits per sample, not 16");
            if (channels != 2)
                add(std::to_string(channels) + (channels == 1 ? " channel" : " channels") + ", not 2");
            if (rate != 44100) add(std::to_string(rate) + " Hz, not 44100");
            if (!wrong.empty()) {
                *error = name + " holds " + std::to_string(validBits) + "-bit " + FormatName(tag) + ", " +
                         std::to_string(channels) + " channel(s) at " + std::to_string(rate) + " Hz (" +
                         wrong + "); only 16-bit stereo PCM at 44100 Hz is read";
                return false;
            }
            // Two channels of two bytes make 4; the masks that round to whole frames here and in
            // Read rely on it.
            if (blockAlign != 4) {
                *error = name + " has a damaged fmt chunk: block align " + std::to_string(blockAlign) +
                         " for 16-bit stereo, which takes 4";
                return false;
            }
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (!haveFormat) {
                *error = name + " has no fmt chunk before its data chunk";
                return false;
            }
            // A data chunk that claims more than the file holds is a file cut short: its sound
            // would end early without a word.
            const uint64_t held = fileBytes > body ? fileBytes - body : 0;
            if (size > held) {
                *error = name + " is cut short: its data chunk claims " + std::to_string(size) +
                         " bytes of sound, the file holds " + std::to_string(held);
                return false;
            }
            // A size of 10 gives 8 bytes, and a size of 3 gives none, which is refused next.
            m_dataBytes = m_left = size & ~3u; // whole stereo frames only
            if (m_dataBytes == 0) {
                *error = name + " holds no sound (its data chunk has no whole sample); --no-audio exports "
                                "without sound";
                return false;
            }
            return true;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 moves on
        // by 6. The sum is 64-bit, so a huge size cannot wrap round to an earlier chunk.
        at = body + size + (size & 1);
        lastOdd = size & 1;
    }
}

// n is cut to what is left and then down to a multiple of 4, so a buffer of fewer than 4 bytes
// gets 0, just as at the end.
size_t WavReader::Read(uint8_t* buffer, size_t n) {
    if (n > m_left) n = size_t(m_left);
    n &= ~size_t(3);
    if (n == 0) return 0;
    const size_t got = std::fread(buffer, 1, n, m_file);
    // n never exceeds what the data chunk still holds, so a short read is a failure and not the
    // normal end. The bytes that did arrive are not reported to the caller.
    if (got < n) {
        m_error = "'" + m_path + "': the sound ends " + std::to_string(m_left - got) +
                  " bytes before the end of its data chunk" +
                  (std::ferror(m_file) ? std::string(": ") + std::strerror(errno)
                                       : std::string(" (the file is cut short)"));
        // Makes later calls return 0 at once, with the message kept for Error().
        m_left = 0;
        return 0;
    }
    m_left -= got;
    return got;
}
