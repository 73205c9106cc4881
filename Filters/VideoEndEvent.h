// The end-of-video event: a named, manual-reset event through which the wait filter tells the
// silence source that the video stream has ended. The name is the filters' only link.
//
// Each graph has an event of its own: the fixed name followed by the process and the graph, so
// that two exports running at the same time never end each other's silence. The wait filter and
// the silence source take the event of their graph when they join it; outside a graph they hold
// the event of the fixed name alone.
#pragma once
#include <cstdint>
#include <cwchar>
#include <string>

#include "win32/events.h"
#include "win32/wstdio.h"

struct IFilterGraph;

inline constexpr wchar_t VideoEndEventName[] = L"{9EA2E567-5BF3-4b8e-B48F-35652EC9D43B}";

// The event name of the graph, or the fixed name for none.
inline std::wstring VideoEndEventNameFor(const IFilterGraph* graph) {
    if (!graph) return VideoEndEventName;
    wchar_t scope[64];
    std::swprintf(
        scope, 64, L"-%lx-%llx", static_cast<unsigned long>(GetCurrentProcessId()),
        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(static_cast<const void*>(graph))));
    return VideoEndEventName + std::wstring(scope);
}

// A handle of the graph's event: created unsignalled when no holder has it open, else the open
// event as it is. NULL when it can be neither created nor opened.
inline HANDLE CreateVideoEndEvent(const IFilterGraph* graph = nullptr) {
    return CreateEventW(nullptr, TRUE, FALSE, VideoEndEventNameFor(graph).c_str());
}
