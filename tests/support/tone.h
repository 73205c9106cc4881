// Test sound: a stereo sine tone as 16-bit PCM, and measures of how much of a decoded signal is
// that tone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// frames stereo frames (the same sine on both channels, 44,100 Hz) as interleaved 16-bit
// little-endian bytes; the phase runs on from firstFrame so that pieces join seamlessly.
std::vector<uint8_t> StereoTonePcm(size_t frames, double hz, double amplitude, size_t firstFrame = 0);
// Silence of the same layout.
std::vector<uint8_t> StereoSilencePcm(size_t frames);

// The left channel of interleaved 16-bit little-endian stereo bytes (from ffmpeg's s16le).
std::vector<double> LeftChannel(const std::string& s16leStereo);

// Root mean square of x[first, first + n).
double Rms(const std::vector<double>& x, size_t first, size_t n);
// The share (0 to 1) of the power of x[first, first + n) that lies at hz (44,100 Hz sampling);
// about 1 for a pure tone at hz over whole periods, about 0 for noise or another tone.
double ToneShare(const std::vector<double>& x, size_t first, size_t n, double hz);
