// A registered source for tests of seeking and of saved graphs: class CLSID_FrameSource, one
// output pin "Video" offering kFrameSourceFrames RGB24 frames of 64 x 48 at 25 frames per second,
// each filled from its frame number. The pin seeks (IMediaSeeking) in frames or in media time;
// a run starts at the current position. The class is in the class registry while the test
// program runs.
#pragma once
#include "dshow/streams.h"

// {5C0E7A31-8B14-4E2D-A619-3F701B2C4410}
DEFINE_GUID(CLSID_FrameSource, 0x5C0E7A31, 0x8B14, 0x4E2D, 0xA6, 0x19, 0x3F, 0x70, 0x1B, 0x2C, 0x44, 0x10);

constexpr int kFrameSourceWidth = 64;
constexpr int kFrameSourceHeight = 48;
constexpr LONGLONG kFrameSourceFrames = 50;
constexpr REFERENCE_TIME kFrameSourceFrameTime = 400000;

// The class creator registered for CLSID_FrameSource.
HRESULT CreateFrameSource(LPUNKNOWN outer, REFIID riid, void** ppv);
