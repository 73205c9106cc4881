// The media type of the video encoder's output, which the FLV and SWF multiplexers take: major type
// MEDIATYPE_Stream, this subtype, no format block; one Sorenson H.263 picture per sample, key
// frames marked as sync points.
#pragma once
#include "win32/guid.h"

// {576F7893-BDF6-48C4-875F-AE7B81834567}
DEFINE_GUID(MEDIASUBTYPE_FlvH263, 0x576F7893, 0xBDF6, 0x48C4, 0x87, 0x5F, 0xAE, 0x7B, 0x81, 0x83, 0x45, 0x67);
