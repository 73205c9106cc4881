// Playback utilities over a seeking object: stepping one frame on, the duration as text, and
// whether a graph can step frames. None of them logs, shows a message or throws.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "dshow/dshow.h"

namespace Dsh {

// The characters a text given to FormatDurationText must hold (with the NUL).
constexpr int kDurationTextChars = 32;

// Switches pMS to TIME_FORMAT_FRAME and seeks one frame past the current position (the format
// stays frames). Where frames cannot be addressed, seeks to the middle of frame nFrame at dFps
// frames per second in media time instead. Returns the seek's HRESULT; E_POINTER without a
// seeking object, E_INVALIDARG (no seek) for a rate of zero, a rate that is not a finite number,
// or a frame whose time does not fit in 64 bits.
DSHOWUTIL_API HRESULT AdvanceOneFrame(IMediaSeeking* pMS, double dFps, int nFrame);

// Writes the duration as "%02dm:%02d.%03ds" (minutes, seconds, milliseconds, e.g. 01m:30.500s)
// into pszText, which holds kDurationTextChars characters. E_NOINTERFACE without a seeking
// object or without media-time support, E_POINTER without a text; on every failure after the
// text is given it reads "<00:00.000>". The seeking object's time format is restored after the
// duration has been read; after a failed duration it stays media time.
DSHOWUTIL_API HRESULT FormatDurationText(IMediaSeeking* pMS, LPWSTR pszText);

// true when the graph (any of its interfaces) can step a single frame now.
DSHOWUTIL_API bool CanStepFrames(IUnknown* pGraph);

} // namespace Dsh
