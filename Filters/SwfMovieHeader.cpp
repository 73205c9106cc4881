/*
 * Builds the header fields and definition tags as bit and byte fields in a TAG the caller
 * supplies. The builders do not check their input: CheckSwfMovieFormat has to pass first, as its
 * limits keep sizes and frame rate within the 16-bit fields. Each builder resets the tag, so one
 * buffer can serve them in turn.
 */
#include "Filters/SwfMovieHeader.h"

#include "SWFMux/SwfVideoTag.h"

namespace {
constexpr int kTwipsPerPixel = 20;
constexpr int kCodecSorensonH263 = 2;
constexpr int kSoundMp3 = 2;

uint16_t roundUpToMacroblock(int side) {
    // 320 stays 320 and 321 becomes 336; the largest accepted side, 65520, is already a multiple
    // of 16.
    return uint16_t((side + 15) & 0xFFF0);
}
} // namespace

HRESULT CheckSwfMovieFormat(const SwfMovieFormat& format) {
    if (format.nWidth < 0 || format.nWidth > kSwfMaxFrameSide || format.nHeight < 0 ||
        format.nHeight > kSwfMaxFrameSide)
        return E_INVALIDARG;
    if (format.nFps < 0 || format.nFps > kSwfMaxFps) return E_INVALIDARG;
    if (format.bAudio && (format.nFps < 1 || format.nSampleRate < 1)) return E_INVALIDARG;
    return S_OK;
}

int SwfSoundRateCode(int nSampleRate) {
    switch (nSampleRate) {
    case 22050:
        return 2;
    case 44100:
        return 3;
    default: // 11,025 Hz and every rate the format has no code for
        return 1;
    }
}

void BuildSwfHeaderFields(TAG* tag, const SwfMovieFormat& format) {
    swf_ResetTag(tag, 0);
    S32 xmax = format.nWidth * kTwipsPerPixel;
    S32 ymax = format.nHeight * kTwipsPerPixel;
    // The inner result is the outer call's minimum, so the width suits the larger side; all four
    // RECT values share it.
    int bits = swf_CountBits(ymax, swf_CountBits(xmax, 0)); // 0 for the two minimums
    // The 5-bit field that states this width holds at most 31.
    if (bits > 31) bits = 31;
    swf_SetBits(tag, U32(bits), 5);
    swf_SetBits(tag, 0, bits);
    swf_SetBits(tag, U32(xmax), bits);
    swf_SetBits(tag, 0, bits);
    swf_SetBits(tag, U32(ymax), bits);
    // 25 frames per second becomes 0x1900: whole frames in the high byte, no fraction.
    swf_SetU16(tag, U16(U32(format.nFps) << 8));
    swf_SetU16(tag, 0xFFFF);
}

void BuildSetBackgroundColor(TAG* tag, COLORREF color) {
    swf_ResetTag(tag, ST_SETBACKGROUNDCOLOR);
    swf_SetU8(tag, GetRValue(color));
    swf_SetU8(tag, GetGValue(color));
    swf_SetU8(tag, GetBValue(color));
}

void BuildDefineVideoStream(TAG* tag, int nWidth, int nHeight) {
    swf_ResetTag(tag, ST_DEFINEVIDEOSTREAM);
    swf_SetU16(tag, kSwfVideoCharacter);
    swf_SetU16(tag, 0xFFFF);
    swf_SetU16(tag, roundUpToMacroblock(nWidth));
    swf_SetU16(tag, roundUpToMacroblock(nHeight));
    swf_SetU8(tag, 0); // no deblocking, no smoothing
    swf_SetU8(tag, kCodecSorensonH263);
}

void BuildSoundStreamHead(TAG* tag, int nSampleRate, int nFps, bool bStereo) {
    swf_ResetTag(tag, ST_SOUNDSTREAMHEAD);
    int rate = SwfSoundRateCode(nSampleRate);
    int stereo = bStereo ? 1 : 0;
    // The fields fill two bytes, playback format and then stream format: 44,100 Hz stereo gives
    // 0x0F, 0x2F.
    swf_SetBits(tag, 0, 4); // reserved
    swf_SetBits(tag, U32(rate), 2);
    swf_SetBits(tag, 1, 1); // 16-bit
    swf_SetBits(tag, U32(stereo), 1);
    swf_SetBits(tag, kSoundMp3, 4);
    swf_SetBits(tag, U32(rate), 2);
    swf_SetBits(tag, 1, 1);
    swf_SetBits(tag, U32(stereo), 1);
    // Whole samples only: 44100 / 25 is 1764, while 22050 / 12 is cut from 1837.5 to 1837.
    swf_SetU16(tag, nFps > 0 ? U16(nSampleRate / nFps) : 0);
}
