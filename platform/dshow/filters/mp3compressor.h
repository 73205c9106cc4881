// The installed audio compressor "MPEG Layer-3": 16-bit PCM in (mono or stereo, at a rate that
// MPEG-1 layer III codes: 32,000, 44,100 or 48,000 Hz), constant-rate 128 kbit/s MP3 out through
// LAME. Registered in the audio compressor category.
#pragma once
#include "com/unknown.h"

HRESULT CreateMp3Compressor(LPUNKNOWN outer, REFIID riid, void** ppv);
