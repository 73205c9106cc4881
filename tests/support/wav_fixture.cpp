/*
 * Assembles a WAV file in memory from chunks, with the sizes, order and presence of the chunks set
 * by a WavSpec.
 */
#include "support/wav_fixture.h"

namespace {
std::string le(uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(v >> (8 * i) & 0xFF));
    return out;
}
} // namespace

std::string RiffChunk(const std::string& id, const std::string& body, bool pad) {
    std::string out = id + le(body.size(), 4) + body;
    // The size field leaves the pad byte out: a 3-byte body records 3 but the chunk takes 12
    // bytes.
    if (pad && body.size() % 2) out.push_back('\0');
    return out;
}

std::string WavBytes(const WavSpec& s) {
    const int align = s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8;
    std::string fmt = le(s.formatTag, 2) + le(s.channels, 2) + le(s.rate, 4) +
                      le(uint64_t(s.rate) * align, 4) + le(uint16_t(align), 2) + le(s.bits, 2);
    // The extension announces 22 bytes, for a chunk of 40; when cut, the announcement stays but
    // the chunk ends at 18.
    if (s.formatTag == 0xFFFE) {
        fmt += le(22, 2);
        if (!s.extensibleCut)
            fmt += le(s.validBits ? s.validBits : s.bits, 2) + le(3, 4) + le(s.subFormat, 2) +
                   std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string data;
    for (uint32_t i = 0; i < s.frames * uint32_t(align); ++i)
        data.push_back(char((i * 7) & 0xFF));
    std::string dataChunk = RiffChunk("data", data);
    // The size field follows the four-character identifier; only it changes, so it can disagree
    // with the bytes present.
    if (s.claimedBytes >= 0) dataChunk.replace(4, 4, le(uint64_t(s.claimedBytes), 4));
    const std::string fmtChunk = s.noFormat ? "" : RiffChunk("fmt ", fmt);
    std::string body = "WAVE" + s.chunksBefore;
    if (s.dataFirst)
        body += dataChunk + fmtChunk;
    else
        body += fmtChunk + (s.noData ? "" : dataChunk);
    return "RIFF" + le(body.size(), 4) + body;
}
