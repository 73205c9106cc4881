// What the WM ASF Writer makes of a profile's streams and of the media types at its inputs: the
// encoder settings of each stream, whether the encoders it needs are installed, and the picture
// and PCM layouts it takes.
#pragma once
#include "dshow/filters/asfencoder.h"
#include "dshow/mediatype.h"
#include "wmf/wmprofiledata.h"

// The settings of a profile's video stream for pictures of the given duration (0: the
// profile's own) and of an audio stream.
AsfVideoSettings VideoSettingsOf(const WmStreamDescription& s, int64_t inputFrameDuration);
AsfAudioSettings AudioSettingsOf(const WmStreamDescription& s);

// Whether the profile's streams can be written here, as the HRESULT of the configuration:
// NS_E_VIDEO_CODEC_NOT_INSTALLED or NS_E_AUDIO_CODEC_NOT_INSTALLED for a codec other than Windows
// Media Video 7/8 and Windows Media Audio 1/2 (or one whose encoder libavcodec lacks),
// E_INVALIDARG for settings the encoder refuses.
HRESULT CheckStreams(const WmProfileDescription& profile);

// The layout of uncompressed video (RGB32, RGB24, I420/IYUV, YV12, YUY2 with a VIDEOINFOHEADER)
// and of integer PCM (8, 16, 24 or 32 bits, 1 to 8 channels); false for anything else.
bool PictureFormatOf(const CMediaType& mt, PictureFormat* p);
bool PcmFormatOf(const CMediaType& mt, PcmFormat* p);
