/*
 * Decodes the header's bit fields, rejects reserved or unsupported values, then derives rate and
 * frame length from the tables. AppendRecords uses that length to cut LAME's output into single
 * frames.
 */
#include "AudioEncoder/Mp3FrameHeader.h"

namespace {

// kbit/s by bitrate index 1..14; index 0 (free format) and 15 are not accepted.
constexpr int kBitratesV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kBitratesV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kRatesV1[3] = {44100, 48000, 32000};

} // namespace

bool ParseMp3FrameHeader(const uint8_t* data, size_t size, Mp3FrameHeader* header) {
    if (!data || !header || size < 4) return false;
    if (data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const int versionBits = (data[1] >> 3) & 3;
    const int layerBits = (data[1] >> 1) & 3;
    const int bitrateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    // These checks also keep the table indexes below in range: 1 to 14 for the bitrate, 0 to 2 for
    // the rate.
    if (versionBits == 1 || layerBits != 1) return false;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;

    // Filled locally, so *header stays untouched on failure.
    Mp3FrameHeader h;
    h.mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.bitrateKbps = h.mpegVersion == 1 ? kBitratesV1[bitrateIndex] : kBitratesV2[bitrateIndex];
    // Index 0 gives 44100, 22050 or 11025 Hz for versions 1, 2 and 2.5.
    h.sampleRate = kRatesV1[rateIndex] / (h.mpegVersion == 1 ? 1 : h.mpegVersion == 2 ? 2 : 4);
    h.padding = (data[2] >> 1) & 1;
    h.channels = (data[3] >> 6) == 3 ? 1 : 2;
    h.samplesPerFrame = h.mpegVersion == 1 ? 1152 : 576;
    const size_t slotsPerKbit = h.mpegVersion == 1 ? 144000 : 72000;
    // The division truncates: 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with padding.
    h.frameBytes = slotsPerKbit * size_t(h.bitrateKbps) / size_t(h.sampleRate) + (h.padding ? 1 : 0);
    *header = h;
    return true;
}
