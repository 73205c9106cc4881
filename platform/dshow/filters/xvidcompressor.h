// The installed video compressor "XviD MPEG-4 Codec": uncompressed RGB32 (bottom row first) or
// I420 in, MPEG-4 Part 2 ('XVID') out, one picture per sample, through libavcodec's mpeg4
// encoder. Registered in the video compressor category.
#pragma once
#include "com/unknown.h"

HRESULT CreateXvidCompressor(LPUNKNOWN outer, REFIID riid, void** ppv);
