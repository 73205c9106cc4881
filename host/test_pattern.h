// The built-in source: a moving colour pattern with a frame counter, and a tone.
#pragma once
#include <cstddef>
#include <cstdint>

// Draws frame number n as a bottom-up RGB32 image (rows of width * 4 bytes, the first row in
// memory is the bottom of the picture).
void DrawTestFrame(uint8_t* rgb32, int width, int height, long n);

// Fills frames stereo samples (16-bit, 44,100 Hz) of the tone, starting at sample index first.
void FillTone(int16_t* samples, size_t frames, uint64_t first);

constexpr double kToneHz = 1000.0;
