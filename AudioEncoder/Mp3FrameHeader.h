// The four-byte header that starts every MPEG audio Layer III frame.
#pragma once
#include <cstddef>
#include <cstdint>

struct Mp3FrameHeader {
    int mpegVersion = 0;     // 1, 2, or 25 for MPEG 2.5
    int bitrateKbps = 0;     // kbit/s
    int sampleRate = 0;      // Hz
    int channels = 0;        // 1 or 2
    bool padding = false;    // one extra byte in this frame
    int samplesPerFrame = 0; // per channel
    size_t frameBytes = 0;   // the whole frame, header included
};

// Reads the Layer III frame header at data. false when fewer than 4 bytes are given, when the
// bytes are no frame sync, or when they name another layer, a reserved version, a free or
// invalid bitrate or a reserved sample rate.
bool ParseMp3FrameHeader(const uint8_t* data, size_t size, Mp3FrameHeader* header);
