// The parts of a version-6 SWF file in front of its frames: the header fields behind the 8-byte
// signature (FrameSize RECT in twips, FrameRate in 8.8, FrameCount 0xFFFF) and the definition
// tags SETBACKGROUNDCOLOR, DEFINEVIDEOSTREAM and, with sound, SOUNDSTREAMHEAD. Each is built into
// a tag body; the file writes the header fields as they are and the tags with their record header.
#pragma once
#include "rfxswf/rfxswf.h"
#include "win32/hresult.h"

struct SwfMovieFormat {
    int nWidth = 0, nHeight = 0; // the output size in pixels
    int nFps = 0;                // SWF frames per second
    COLORREF clrBackground = 0;
    bool bAudio = false; // an MP3 sound stream follows in the frames
    int nSampleRate = 0; // Hz, of that sound stream
    bool bStereo = false;
};

// The largest width or height: its size rounded up to a whole macroblock still fits 16 bits.
constexpr int kSwfMaxFrameSide = 65520;
// The largest frame rate: FrameRate is 8.8 fixed point, so 256 would be written as 0.
constexpr int kSwfMaxFps = 255;

// E_INVALIDARG for a size outside 0..kSwfMaxFrameSide, for a frame rate outside 0..kSwfMaxFps,
// and, with sound, for a frame rate or a sample rate below 1: the sound header announces
// rate / fps samples per frame.
HRESULT CheckSwfMovieFormat(const SwfMovieFormat& format);

// SOUNDSTREAMHEAD's rate code: 11,025 Hz 1, 22,050 Hz 2, 44,100 Hz 3, any other rate 1.
int SwfSoundRateCode(int nSampleRate);

// FrameSize, FrameRate (fps << 8, low 16 bits) and FrameCount.
void BuildSwfHeaderFields(TAG* tag, const SwfMovieFormat& format);
// SETBACKGROUNDCOLOR (9): R, G, B.
void BuildSetBackgroundColor(TAG* tag, COLORREF color);
// DEFINEVIDEOSTREAM (60): character 99, 0xFFFF frames, the size rounded up to multiples of 16,
// no deblocking or smoothing, codec 2 (Sorenson H.263).
void BuildDefineVideoStream(TAG* tag, int nWidth, int nHeight);
// SOUNDSTREAMHEAD (18): 16-bit MP3 at the rate's code, rate / fps samples per frame (format
// checked first: fps must be positive).
void BuildSoundStreamHead(TAG* tag, int nSampleRate, int nFps, bool bStereo);
