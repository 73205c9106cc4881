// WAV files for the sample host's tests, built byte by byte so that each can carry one known
// fault or one format other than 16-bit stereo PCM at 44,100 Hz.
#pragma once
#include <cstdint>
#include <string>

struct WavSpec {
    uint16_t formatTag = 1; // 1 PCM, 3 IEEE float, 0xFFFE extensible
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1;        // -1: channels * bits / 8
    uint32_t frames = 44100;    // sound frames in the data chunk
    int64_t claimedBytes = -1;  // the data chunk's size field; -1: what it holds
    uint16_t subFormat = 1;     // the extensible header's format tag
    uint16_t validBits = 0;     // the extensible header's valid bits; 0: bits
    bool extensibleCut = false; // an extensible fmt chunk of 18 bytes only
    std::string chunksBefore;   // whole chunks between "WAVE" and "fmt "
    bool noFormat = false, noData = false, dataFirst = false;
};

// A chunk: identifier, little-endian size, body, and the pad byte after an odd body when pad.
std::string RiffChunk(const std::string& id, const std::string& body, bool pad = true);
// The whole file.
std::string WavBytes(const WavSpec& spec);
