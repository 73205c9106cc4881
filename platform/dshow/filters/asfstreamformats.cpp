/*
 * Turns a profile's stream descriptions into encoder settings, and the media types at the inputs
 * into picture and PCM layouts. CheckStreams looks at a stream's codec first, then puts its
 * settings through the encoder's own check, and stops at the first stream refused. The two layout
 * functions test the type, length and ranges of a format block before they answer true. Nothing
 * here keeps state between calls.
 */
#include "dshow/filters/asfstreamformats.h"

#include <algorithm>

#include "dshow/formats.h"
#include "dshow/uuids.h"
#include "wmf/wmsdk.h"

namespace {
constexpr uint32_t kWmv1 = MAKEFOURCC('W', 'M', 'V', '1');
constexpr uint32_t kWmv2 = MAKEFOURCC('W', 'M', 'V', '2');
constexpr uint16_t kWma1 = 0x0160;
constexpr uint16_t kWma2 = 0x0161;
} // namespace

AsfVideoSettings VideoSettingsOf(const WmStreamDescription& s, int64_t inputFrameDuration) {
    AsfVideoSettings v;
    v.width = s.width;
    v.height = s.height < 0 ? -s.height : s.height;
    // Capped before the cast, as a larger value would turn negative: 3000000000 becomes
    // 2147483647.
    v.bitRate = int(std::min<uint32_t>(s.bitrate, INT32_MAX));
    v.wmv1 = s.compression == kWmv1;
    // The connected input's duration wins over the profile's; when both are 0 the encoder's own
    // default of 1/25 s applies.
    v.frameDuration = inputFrameDuration > 0 ? inputFrameDuration : s.avgTimePerFrame;
    v.keyFrameSpacing = s.maxKeyFrameSpacing;
    v.bufferWindowMs = s.bufferWindow <= 60000 ? int(s.bufferWindow) : 0; // -1 (all ones): the default
    v.quality = int(s.quality);
    return v;
}

AsfAudioSettings AudioSettingsOf(const WmStreamDescription& s) {
    AsfAudioSettings a;
    a.sampleRate = int(s.samplesPerSec);
    a.channels = s.channels;
    a.bitRate = int(std::min<uint32_t>(s.bitrate, INT32_MAX));
    // Any other tag counts as version 2 here, so CheckStreams has to rule out foreign tags before
    // it calls this.
    a.wmav1 = s.formatTag == kWma1;
    return a;
}

namespace {
HRESULT ConfigurationAnswer(AsfStreamCheck check, HRESULT missing) {
    switch (check) {
    case AsfStreamCheck::Ok:
        return S_OK;
    case AsfStreamCheck::EncoderMissing:
        return missing;
    case AsfStreamCheck::OutOfMemory:
        return E_OUTOFMEMORY;
    case AsfStreamCheck::SettingsRefused:
        break;
    }
    return E_INVALIDARG;
}
} // namespace

// Whether the profile's streams can be written here, as the HRESULT of the configuration.
HRESULT CheckStreams(const WmProfileDescription& profile) {
    // The duration passed is 0 because no input is connected yet, which leaves the profile's own.
    // A profile without streams passes.
    for (const WmStreamDescription& s : profile.streams) {
        HRESULT hr;
        if (s.video)
            hr = s.compression != kWmv1 && s.compression != kWmv2
                     ? NS_E_VIDEO_CODEC_NOT_INSTALLED
                     : ConfigurationAnswer(AsfFileEncoder::CheckVideo(VideoSettingsOf(s, 0)),
                                           NS_E_VIDEO_CODEC_NOT_INSTALLED);
        else
            hr = s.formatTag != kWma1 && s.formatTag != kWma2
                     ? NS_E_AUDIO_CODEC_NOT_INSTALLED
                     : ConfigurationAnswer(AsfFileEncoder::CheckAudio(AudioSettingsOf(s)),
                                           NS_E_AUDIO_CODEC_NOT_INSTALLED);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The layout is stored before the size is checked, so after a false answer *p may be partly filled
// and must not be used.
bool PictureFormatOf(const CMediaType& mt, PictureFormat* p) {
    if (*mt.Type() != MEDIATYPE_Video || *mt.FormatType() != FORMAT_VideoInfo ||
        mt.FormatLength() < sizeof(VIDEOINFOHEADER) || !mt.Format())
        return false;
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
    const GUID& sub = *mt.Subtype();
    if (sub == MEDIASUBTYPE_RGB32)
        p->layout = PictureLayout::Rgb32;
    else if (sub == MEDIASUBTYPE_RGB24)
        p->layout = PictureLayout::Rgb24;
    else if (sub == MEDIASUBTYPE_I420 || sub == MEDIASUBTYPE_IYUV)
        p->layout = PictureLayout::I420;
    else if (sub == MEDIASUBTYPE_YV12)
        p->layout = PictureLayout::Yv12;
    else if (sub == MEDIASUBTYPE_YUY2)
        p->layout = PictureLayout::Yuy2;
    else
        return false;
    const LONG w = vih->bmiHeader.biWidth, h = vih->bmiHeader.biHeight;
    if (w <= 0 || w > 16384 || h == 0 || h < -16384 || h > 16384) return false;
    const bool rgb = p->layout == PictureLayout::Rgb32 || p->layout == PictureLayout::Rgb24;
    if (!rgb && h < 0) return false; // YUV frames are top-down by definition
    p->width = int(w);
    p->height = int(h < 0 ? -h : h);
    // A positive RGB height means bottom row first: 240 gives height 240 with bottomUp set, -240
    // the same height without it.
    p->bottomUp = rgb && h > 0;
    return true;
}

bool PcmFormatOf(const CMediaType& mt, PcmFormat* p) {
    // The last two bytes of WAVEFORMATEX are cbSize, which is not read here, so a 16-byte PCM
    // block without it is accepted.
    if (*mt.Type() != MEDIATYPE_Audio || *mt.FormatType() != FORMAT_WaveFormatEx ||
        mt.FormatLength() < sizeof(WAVEFORMATEX) - 2 || !mt.Format())
        return false;
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt.Format());
    if (wfx->wFormatTag != WAVE_FORMAT_PCM) return false;
    const int bits = wfx->wBitsPerSample, ch = wfx->nChannels;
    // The block size must match the rest, such as 4 bytes for 16-bit stereo. The writer divides by
    // the block size and the rate, so neither may be 0.
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || ch < 1 || ch > 8 ||
        wfx->nSamplesPerSec < 1 || wfx->nSamplesPerSec > 384000 || wfx->nBlockAlign != ch * bits / 8)
        return false;
    p->sampleRate = int(wfx->nSamplesPerSec);
    p->channels = ch;
    p->bitsPerSample = bits;
    return true;
}
