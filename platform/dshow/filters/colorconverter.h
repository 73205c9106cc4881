// The system's colour space converter, "Color Space Converter" (CLSID_Colour): a transform that
// turns uncompressed video (RGB24, RGB32 either way up, YUY2, UYVY, I420/IYUV, YV12, with a
// VIDEOINFOHEADER or VIDEOINFOHEADER2 format) into bottom-up RGB32 of the same size with a
// VIDEOINFOHEADER. It is registered in the legacy filter category with MERIT_UNLIKELY, so that
// intelligent connect inserts it between a video pin and an input that takes only RGB32.
//
// A frame shorter than its format says ends the stream with EC_ERRORABORT
// (VFW_E_BUFFER_UNDERFLOW) and is refused.
#pragma once
#include "com/unknown.h"

// The class creator registered for CLSID_Colour.
HRESULT CreateColorSpaceConverter(LPUNKNOWN outer, REFIID riid, void** ppv);
