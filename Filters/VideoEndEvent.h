// The end-of-video event: a named, manual-reset event through which the wait filter tells the
// silence source that the video stream has ended. The fixed name is the filters' only link;
// every holder in the process shares the one event.
#pragma once
#include "win32/events.h"

inline constexpr wchar_t VideoEndEventName[] = L"{9EA2E567-5BF3-4b8e-B48F-35652EC9D43B}";

// A handle of the event: created unsignalled when no holder has it open, else the open event
// as it is. NULL when it can be neither created nor opened.
inline HANDLE CreateVideoEndEvent() {
    return CreateEventW(nullptr, TRUE, FALSE, VideoEndEventName);
}
