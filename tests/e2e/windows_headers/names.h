// The checks of the Windows names, each in the source file whose only platform include is the
// header that brings those names on Windows. Each returns NULL when the names answer as
// expected, else what went wrong.
#pragma once
#include <windows.h>

// <windows.h>: the structured storage, IPersistStream, the running object table, the registry.
const char* CheckStorageRoundTrip(const wchar_t* path, IUnknown* saved, IUnknown* loaded);
const char* CheckRunningObjectTable(IUnknown* object);
const char* CheckRegistry(REFCLSID registeredClass);

// <dshow.h>: property pages, frame stepping, the names of HRESULTs.
const char* CheckPropertyPages(IUnknown* object, REFCLSID page);
const char* CheckFrameStep(IUnknown* graph);
const char* CheckErrorNames();
